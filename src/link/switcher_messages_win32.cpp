#include "link/switcher_messages_win32.h"

#include "link/link_codes.h"

namespace quorvel::win32 {

SwitcherMessages RegisterSwitcherMessages() {
    return {RegisterWindowMessageW(kQuorvelMessageName),
            RegisterWindowMessageW(kStreviaControlMessageName)};
}

HWND FindSwitcherWindow() {
    return FindWindowW(kSwitcherWindowClass, kSwitcherWindowTitle);
}

bool SendToSwitcher(const SwitcherMessages& messages, HWND sender, std::int32_t code) {
    if (messages.streviaControl == 0) {
        return false;
    }
    const HWND switcher = FindSwitcherWindow();
    if (switcher == nullptr) {
        return false;
    }
    const auto wParam = reinterpret_cast<WPARAM>(sender);
    const auto lParam = static_cast<LPARAM>(code); // LPARAM is signed: the sign carries over
    return SendNotifyMessageW(switcher, messages.streviaControl, wParam, lParam) != FALSE;
}

DesignerMessage ClassifyDesignerMessage(const SwitcherMessages& messages, HWND designer,
                                        const MSG& message) {
    if (message.hwnd != designer || designer == nullptr) {
        return DesignerMessage::Other;
    }
    if (message.message == WM_SYSCOMMAND) {
        // The system keeps its own flags in the low four bits of the command.
        return (message.wParam & 0xFFF0) == SC_MINIMIZE ? DesignerMessage::MinimiseCommand
                                                        : DesignerMessage::Other;
    }
    if (messages.quorvel == 0 || message.message != messages.quorvel) {
        return DesignerMessage::Other;
    }
    // A notice from the designer itself is never acted on.
    if (reinterpret_cast<HWND>(message.wParam) == designer) {
        return DesignerMessage::IgnoredRequest;
    }
    return QuorvelInfo(message.lParam) == kRestoreInfo ? DesignerMessage::RestoreRequest
                                                       : DesignerMessage::IgnoredRequest;
}

namespace {

struct Relay {
    UINT quorvel;
    RelayHandler handler;
    void* context;
};

LRESULT CALLBACK RelayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* relay = reinterpret_cast<Relay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (relay != nullptr && relay->quorvel != 0 && message == relay->quorvel) {
        MSG received{};
        received.hwnd = window;
        received.message = message;
        received.wParam = wParam;
        received.lParam = lParam;
        relay->handler(relay->context, received);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete relay;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

HWND CreateDesignerRelayWindow(const wchar_t* title, RelayHandler handler, void* context) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW registration{};
    registration.lpfnWndProc = RelayProcedure;
    registration.hInstance = instance;
    registration.lpszClassName = kDesignerWindowClass;
    if (RegisterClassW(&registration) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    auto* relay = new Relay{RegisterWindowMessageW(kQuorvelMessageName), handler, context};
    // Top-level, so that FindWindowW and a message to every top-level window reach it; never
    // shown, and a tool window, so that no taskbar button appears for it.
    const HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW, kDesignerWindowClass, title, WS_OVERLAPPED, 0, 0, 0, 0,
                        nullptr, nullptr, instance, relay);
    // A window that failed after its creation began has freed the relay data already
    // (WM_NCDESTROY); one that failed before keeps those few bytes.
    return window;
}

void DestroyDesignerRelayWindow(HWND window) {
    if (window != nullptr) {
        DestroyWindow(window);
    }
}

std::int32_t QuorvelInfo(LPARAM lParam) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) & 0xFFFFFFFFu));
}

HWND HandleFromWindowId(std::uint64_t windowId) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(windowId));
}

std::uint64_t WindowIdFromHandle(HWND window) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace quorvel::win32

/*
 * Provides test helpers: a message pump with a time limit, a window that logs registered messages
 * on its own thread, and the switcher simulator run as a child process whose standard output goes
 * to a temporary file. Simulator::Start, WaitForLines and RunRestore all wait through PumpUntil,
 * so the calling thread keeps dispatching messages for its own windows while it waits. The
 * WindowOnThread constructor blocks until its thread sets m_ready, and Settle reads the log under
 * m_lock after the marker sets m_settled. Stop may be called repeatedly: it closes the simulator
 * or terminates it, then deletes the output file.
 */
#include "win32_test_support.h"

#include <fstream>
#include <sstream>

namespace quorvel::win32::test {

std::wstring FolderOfThisProgram() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // If there is no separator, npos + 1 wraps to 0 and the result is empty; "C:\t\run.exe" gives
    // "C:\t\".
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

namespace {

// WM_APP + 1 lies below 0xC000, so Procedure answers it instead of logging it.
constexpr UINT kSettleMarker = WM_APP + 1;

std::wstring SimulatorPath() {
    return FolderOfThisProgram() + L"strevia-switcher-sim.exe";
}

// Starts the simulator with `arguments`; its standard output goes to outputPath when given.
bool StartSimulator(const std::wstring& arguments, const std::wstring& outputPath,
                    PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!outputPath.empty()) {
        // The handle is made inheritable, and CreateProcessW passes TRUE for inheritance, so the
        // child writes to this file.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) {
            return false;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        // With STARTF_USESTDHANDLES set, all three handles are used, so error and input are passed
        // on from this process.
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    // The path is quoted so spaces in the folder name do not split it; CreateProcessW may write
    // into the buffer, so it must be a writable string.
    std::wstring commandLine = L"\"" + SimulatorPath() + L"\" " + arguments;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // The child holds its own copy of the handle, so the parent's copy is no longer needed.
    if (output != INVALID_HANDLE_VALUE) {
        CloseHandle(output);
    }
    return started != FALSE;
}

} // namespace

bool PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + kWait_ms;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The condition is checked after the queue is drained, so a result that depends on
        // dispatched messages is seen, and a final true wins over the deadline.
        if (done()) {
            return true;
        }
        if (GetTickCount64() > deadline) {
            return false;
        }
        // Wakes on new input, or after 10 ms, to poll `done` again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

WindowOnThread::WindowOnThread(const wchar_t* windowClass, const wchar_t* title)
    : m_ready(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    , m_settled(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    m_thread = std::thread([this, windowClass, title] { Run(windowClass, title); });
    // On timeout the constructor goes on, and m_window may then still be null.
    WaitForSingleObject(m_ready, kWait_ms);
}

WindowOnThread::~WindowOnThread() {
    if (m_window != nullptr) {
        // DefWindowProcW turns WM_CLOSE into WM_DESTROY, and Procedure answers that with
        // PostQuitMessage, which ends Run's loop.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    } else {
        // This works because Run created the thread's queue and set m_threadId before signalling
        // m_ready.
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    }
    m_thread.join();
    CloseHandle(m_ready);
    CloseHandle(m_settled);
}

void WindowOnThread::Run(const wchar_t* windowClass, const wchar_t* title) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW registration{};
    registration.lpfnWndProc = Procedure;
    registration.hInstance = instance;
    registration.lpszClassName = windowClass;
    RegisterClassW(&registration); // fails harmlessly when a sibling registered it already
    m_window = CreateWindowExW(0, windowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, instance, nullptr);
    if (m_window != nullptr) {
        // Messages sent during creation come before this call, so Procedure sees a null self for
        // them and passes them to the default handler.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The thread's message queue exists once it asked for a message; make it exist now.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    m_threadId = GetCurrentThreadId();
    SetEvent(m_ready);
    // GetMessageW returns -1 on error, so testing for > 0 also ends the loop in that case.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK WindowOnThread::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<WindowOnThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message >= 0xC000 && message <= 0xFFFF) {
        const std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_log.push_back({message, wParam, lParam});
        return 0;
    }
    if (self != nullptr && message == kSettleMarker) {
        SetEvent(self->m_settled);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<LoggedMessage> WindowOnThread::Settle() {
    // If there is no window or the post fails, the log is returned without waiting. The event
    // resets automatically, so each Settle call consumes one signal.
    if (m_window != nullptr && PostMessageW(m_window, kSettleMarker, 0, 0)) {
        WaitForSingleObject(m_settled, kWait_ms);
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_log;
}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start() {
    wchar_t folder[MAX_PATH] = {};
    wchar_t file[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // Passing 0 creates an empty, uniquely named file; CREATE_ALWAYS later truncates it.
    GetTempFileNameW(folder, L"sim", 0, file);
    m_outputPath = file;
    if (!StartSimulator(L"", m_outputPath, m_process)) {
        return false;
    }
    return PumpUntil([] { return FindSwitcherWindow() != nullptr; });
}

std::vector<std::string> Simulator::WaitForLines(std::size_t count) {
    std::vector<std::string> lines;
    PumpUntil([&] {
        // The file is read again from the start on each poll, so earlier results are discarded. On
        // timeout, whatever was read last is returned.
        lines.clear();
        std::ifstream output(m_outputPath.c_str());
        std::string line;
        while (std::getline(output, line)) {
            // Output ending in CRLF, such as "ready\r\n", yields "ready".
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        return lines.size() >= count;
    });
    return lines;
}

void Simulator::Stop() {
    // A null handle means the simulator was never started or was already stopped; the destructor
    // relies on this check.
    if (m_process.hProcess == nullptr) {
        return;
    }
    if (const HWND window = FindSwitcherWindow()) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(m_process.hProcess, kWait_ms) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, kWait_ms);
    }
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
    // Clearing the structure makes a later Stop return early.
    m_process = {};
    DeleteFileW(m_outputPath.c_str());
}

int RunRestore(const std::wstring& arguments) {
    PROCESS_INFORMATION process{};
    // An empty output path leaves the child's output unredirected.
    if (!StartSimulator(L"--restore " + arguments, L"", process)) {
        return -1;
    }
    DWORD code = 0;
    // Pumped: a broadcast waits for nothing, but this thread's windows must stay responsive.
    const bool finished =
        PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
    if (!finished || GetExitCodeProcess(process.hProcess, &code) == FALSE) {
        TerminateProcess(process.hProcess, 1);
        // As an int, this becomes -1 again when returned.
        code = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}

std::string Decimal(HWND window) {
    return std::to_string(WindowIdFromHandle(window));
}

} // namespace quorvel::win32::test

// The designer as a Windows program, end to end under Wine: the real quorvel.exe beside this test,
// started with a hand-off file in the Wine user's application-data folder, talking to the real
// strevia-switcher-sim.exe. What is checked is what the operator and the switcher see: the window
// the switcher finds by class and title, the template file on disk, the notices the simulator
// prints, the window's minimised state.

#include "win32_test_support.h"

#include "util/special_folder_core_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::win32 {
namespace {

namespace fs = std::filesystem;
using test::FolderOfThisProgram;
using test::PumpUntil;
using test::Simulator;

constexpr int kCsidlAppData = 26;
const wchar_t kTitle[] = L"Quorvel - Ensaio";

fs::path StreviaFolder() {
    return fs::path(SpecialFolderPath(kCsidlAppData)) / L"Strevia";
}

// Programme input 1, slot 2, four inputs, format 20 (1280 x 720), input formats 0, caption
// "Ensaio", template set 1.
void WriteHandoff() {
    fs::create_directories(StreviaFolder());
    std::ofstream out(StreviaFolder() / L"Quorvel.dat", std::ios::binary | std::ios::trunc);
    out << "1\r\n2\r\n4\r\n20\r\n";
    for (int line = 4; line <= 19; ++line) {
        out << "0\r\n";
    }
    out << "Ensaio\r\n1\r\n";
}

std::vector<fs::path> Templates() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(StreviaFolder(), error)) {
        if (entry.path().extension() == L".DAT" &&
            entry.path().filename().wstring().rfind(L"PIPTemplate_", 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The visible top-level window of `process` that is not the link's relay window.
struct FindQtWindow {
    DWORD process;
    HWND found = nullptr;
    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        auto* finder = reinterpret_cast<FindQtWindow*>(self);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (owner == finder->process && IsWindowVisible(window) &&
            std::wstring(className) != kDesignerWindowClass) {
            finder->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

class Designer {
public:
    Designer() {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring command = L"\"" + FolderOfThisProgram() + L"quorvel.exe\"";
        m_started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &m_process) != FALSE;
    }
    Designer(const Designer&) = delete;
    Designer& operator=(const Designer&) = delete;
    ~Designer() {
        if (m_started) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process.hProcess, 1);
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }

    bool started() const { return m_started; }

    // Qt's window of the designer, once it shows.
    HWND Window() {
        PumpUntil([this] {
            FindQtWindow finder{m_process.dwProcessId};
            EnumWindows(&FindQtWindow::Visit, reinterpret_cast<LPARAM>(&finder));
            m_window = finder.found;
            return m_window != nullptr;
        });
        return m_window;
    }

    // Closes the window as its close button does; the exit code, or -1 when it did not end.
    int Close() {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_process.hProcess, test::kWait_ms) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HWND m_window = nullptr;
};

// Ctrl+S as the keyboard gives it, to the window in the foreground.
void PressCtrlS(HWND window) {
    SetForegroundWindow(window);
    SetFocus(window);
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, 'S', 'S', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(DesignerOnWindows, SavesTheSlotTellsTheSwitcherAndFollowsItsRequests) {
    WriteHandoff();
    for (const fs::path& old : Templates()) {
        fs::remove(old);
    }
    Simulator switcher;
    ASSERT_TRUE(switcher.Start());
    Designer designer;
    ASSERT_TRUE(designer.started());

    // The switcher finds the designer by class and title.
    HWND relay = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        relay = FindWindowW(kDesignerWindowClass, kTitle);
        return relay != nullptr;
    })) << "no window of class TfrmQuorvel titled \"Quorvel - Ensaio\"";
    const HWND window = designer.Window();
    ASSERT_NE(window, nullptr);
    wchar_t shown[128] = {};
    GetWindowTextW(window, shown, 128);
    EXPECT_EQ(std::wstring(shown), kTitle) << "the title bar";

    // "Salvar" once the preview knows the video size: the slot's 2272-byte template, and the
    // saved-slot code to the switcher with the relay window as the sender.
    Sleep(3000);
    PressCtrlS(window);
    ASSERT_TRUE(PumpUntil([] { return !Templates().empty(); })) << "no template was written";
    const std::vector<fs::path> written = Templates();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename().wstring(), L"PIPTemplate_1280x720 _2.DAT");
    EXPECT_EQ(fs::file_size(written[0]), 2272u);
    const std::vector<std::string> saved = switcher.WaitForLines(1);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(Contains(saved, "saved slot=2 ")) << saved[0];
    EXPECT_TRUE(Contains(saved, " from=" + test::Decimal(relay))) << saved[0];

    // The minimise button with the switcher running: the switcher is told, the window stays.
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    const std::vector<std::string> afterMinimise = switcher.WaitForLines(2);
    EXPECT_TRUE(Contains(afterMinimise, "minimise-request"));
    Sleep(1500); // time for a wrongful minimise to show
    EXPECT_FALSE(IsIconic(window));

    // Without the switcher the designer minimises, and the switcher's restore request, sent to
    // the window it finds by class and title, restores it.
    switcher.Stop();
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(window) != FALSE; }));
    EXPECT_EQ(test::RunRestore(L"--to " + std::wstring(test::Decimal(relay).begin(),
                                                       test::Decimal(relay).end())),
              0);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(window) == FALSE; }))
        << "the restore request did not restore the designer";

    EXPECT_EQ(designer.Close(), 0);
}

} // namespace
} // namespace quorvel::win32

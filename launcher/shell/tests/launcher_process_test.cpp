// Kelvor.exe as its own process: one visible window, a second start ends at once, and a screen that
// cannot be read ends the run with its message and the whole failure exit code.
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "main_window_ids.h"
#include "test_process.h"
#include "test_support.h"
#include "unreadable_medium.h"

using namespace shelltest;

namespace {

// Starts Kelvor.exe from the program folder on a temporary medium and judges it by what another
// process can see: its windows, their text and its exit code. The medium path is quoted so that a
// folder name with spaces stays one argument. The tests find the main window by its class across
// the whole desktop, so another launcher already running there would disturb them.
bool StartLauncher(testsupport::TestProcess& process, const std::wstring& medium)
{
    return process.Start(testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe"), L"\"" + medium + L"\"");
}

// Passing the last window found back as the starting point moves the search on to the next
// top-level one. Hidden windows count too.
int CountLauncherWindows()
{
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, shell::kMainClassName, nullptr); w;
         w = FindWindowExW(nullptr, w, shell::kMainClassName, nullptr))
        ++count;
    return count;
}

TEST(LauncherProcess, OneVisibleWindowAndSecondStartEndsAtOnce)
{
    testsupport::TempDir dir(L"kvproc");
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), TextScreen(L"Process Test"));
    testsupport::TestProcess first;
    ASSERT_TRUE(StartLauncher(first, dir.path()));
    HWND window = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            window = FindWindowW(shell::kMainClassName, nullptr);
            return window && IsWindowVisible(window);
        },
        20000));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 63);
    EXPECT_STREQ(L"Process Test", title);
    EXPECT_EQ(1, CountLauncherWindows());
    RECT rect;
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates, so the width is the difference of the two edges,
    // wherever the window stands.
    EXPECT_EQ(790, rect.right - rect.left);

    testsupport::TestProcess second;
    ASSERT_TRUE(StartLauncher(second, dir.path()));
    ASSERT_TRUE(second.WaitForExit(10000)) << "a second start ends at once";
    EXPECT_EQ(0u, second.ExitCode());
    EXPECT_EQ(1, CountLauncherWindows());
    // A wait of 0 ms only asks for the present state; false means that the process is still
    // running.
    EXPECT_FALSE(first.WaitForExit(0)) << "the first one keeps running";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(10000));
    EXPECT_EQ(0u, first.ExitCode());
}

// The whole 32-bit code reaches a caller on the Windows side (a shell under Wine sees its low byte).
TEST(LauncherProcess, AScreenFileThatCannotBeReadEndsWithItsMessageAndAFailureCode)
{
    // The medium gets its main script but no screen.ini, which makes the screen unreadable.
    testsupport::TempDir dir(L"kvproc");
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
    testsupport::TestProcess launcher;
    ASSERT_TRUE(StartLauncher(launcher, dir.path()));
    HWND box = launcher.WaitForWindow(
        [](HWND w) {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 15);
            // #32770 is the system's class for dialogs, message boxes included.
            return std::wstring(name) == L"#32770";
        },
        20000);
    ASSERT_NE(nullptr, box);
    wchar_t text[1024] = {};
    // A message box gives its text control the id -1, which is 0xFFFF as a word. Windows carries
    // the WM_GETTEXT buffer across the process border.
    SendDlgItemMessageW(box, 0xFFFF, WM_GETTEXT, 1023, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(nullptr, wcsstr(text, dir.file(L"screen.ini").c_str())) << testing::PrintToString(std::wstring(text));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(launcher.WaitForExit(10000));
    EXPECT_EQ(static_cast<DWORD>(shell::kUnreadableMediumExitCode), launcher.ExitCode());
}

}  // namespace

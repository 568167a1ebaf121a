// Kelvor.exe as its own process: one visible window, and a second start ends at once.
#include <gtest/gtest.h>
#include <string>
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "shell_state.h"
#include "test_support.h"
#include "win_handles.h"

using namespace shelltest;

namespace {

// Starts the real program twice on a small temporary medium and checks that one window appears,
// that the second process ends with code 0 and that the first keeps running until it is closed.
// The two strings are the start file and the single screen it leads to. The window count covers
// the whole desktop, so a launcher already running would disturb the test.
const wchar_t kIni[] = LR"([KELVOR]
SCRIPT=MAIN
[MAIN]
ONLY=
[ONLY]
SCREEN=%SRC%\only.ini
)";

const wchar_t kScreen[] = LR"([SCREEN]
CAPTION=Process Test
BACKGROUND=BACK
PAIN=PANE
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[PANE]
AREA=0,0,789,199
CONTROL=TXT
[TXT]
CLASS=KELVOR_TEXT
AREA=10,10,300,40
TEXT=Only one
)";

win::UniqueHandle StartLauncher(const std::wstring& medium)
{
    std::wstring exe = testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe");
    // Both paths are quoted because they may contain blanks. CreateProcessW may write to the
    // command line, so it gets the string's own buffer.
    std::wstring command = L"\"" + exe + L"\" \"" + medium + L"\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return win::UniqueHandle();
    CloseHandle(pi.hThread);
    return win::UniqueHandle(pi.hProcess);
}

int CountLauncherWindows()
{
    int count = 0;
    // Passing the last window found continues the search behind it; a null result ends the loop.
    for (HWND w = FindWindowExW(nullptr, nullptr, shell::kMainClassName, nullptr); w;
         w = FindWindowExW(nullptr, w, shell::kMainClassName, nullptr))
        ++count;
    return count;
}

TEST(LauncherProcess, OneVisibleWindowAndSecondStartEndsAtOnce)
{
    testsupport::TempDir dir(L"kvproc");
    WriteSkins(dir.path());
    WriteIni(dir.file(L"Kelvor4.ini"), kIni);
    WriteIni(dir.file(L"only.ini"), kScreen);
    win::UniqueHandle first = StartLauncher(dir.path());
    ASSERT_TRUE(first);
    HWND window = nullptr;
    // Waits for visibility too, since the window may exist before it is shown.
    ASSERT_TRUE(WaitUntil(20000, [&] {
        window = FindWindowW(shell::kMainClassName, nullptr);
        return window && IsWindowVisible(window);
    }));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 63);
    EXPECT_STREQ(L"Process Test", title);
    EXPECT_EQ(1, CountLauncherWindows());
    RECT rect;
    GetWindowRect(window, &rect);
    // The pane spans columns 0 to 789, which is 790 pixels.
    EXPECT_EQ(790, rect.right - rect.left);

    win::UniqueHandle second = StartLauncher(dir.path());
    ASSERT_TRUE(second);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.get(), 10000)) << "a second start ends at once";
    DWORD code = 99;
    GetExitCodeProcess(second.get(), &code);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(1, CountLauncherWindows());
    // A timeout of 0 just asks whether the process has ended.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first.get(), 0)) << "the first one keeps running";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first.get(), 10000));
    GetExitCodeProcess(first.get(), &code);
    EXPECT_EQ(0u, code);
}

}  // namespace

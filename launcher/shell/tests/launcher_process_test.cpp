// Kelvor.exe as its own process: one visible window, and a second start ends at once.
#include <gtest/gtest.h>
#include <string>
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "shell_state.h"
#include "test_process.h"
#include "test_support.h"

using namespace shelltest;

namespace {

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

bool StartLauncher(testsupport::TestProcess& process, const std::wstring& medium)
{
    return process.Start(testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe"), L"\"" + medium + L"\"");
}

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
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), kScreen);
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
    EXPECT_EQ(790, rect.right - rect.left);

    testsupport::TestProcess second;
    ASSERT_TRUE(StartLauncher(second, dir.path()));
    ASSERT_TRUE(second.WaitForExit(10000)) << "a second start ends at once";
    EXPECT_EQ(0u, second.ExitCode());
    EXPECT_EQ(1, CountLauncherWindows());
    EXPECT_FALSE(first.WaitForExit(0)) << "the first one keeps running";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(10000));
    EXPECT_EQ(0u, first.ExitCode());
}

}  // namespace

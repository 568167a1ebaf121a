// Screens built while the main window is hidden stay unseen until the script shows the window, and
// then show complete; a control whose window cannot be made leaves the screen going, unlogged.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "debug_log.h"
#include "engine_protocol.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "test_support.h"

using namespace shelltest;

namespace {

class ScreenBuild : public ::testing::Test {
protected:
    void WriteMedium(const std::wstring& ini, const std::wstring& screen)
    {
        WriteSkins(dir_.path());
        testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), ini);
        testsupport::WriteUtf16Ini(dir_.file(L"screen.ini"), screen);
    }
    testsupport::TempDir dir_{L"kvbuild"};
};

// ---------------------------------------------------------------- hidden main window

struct HiddenCase {
    const char* name;
    bool hideFirst;  // the script hid the window before the rebuild
    UINT rebuild;    // WM_SCRIPT_SCREEN or WM_SCRIPT_REDRAW
};

void PrintTo(const HiddenCase& c, std::ostream* os)
{
    *os << c.name;
}

class HiddenWindow : public ScreenBuild, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenWindow, ARebuildLeavesTheWindowAsTheScriptHasItAndItShowsComplete)
{
    const HiddenCase& c = GetParam();
    WriteMedium(testsupport::OneScreenIni(), ButtonScreen(L"Hidden Window", {{L"BTN", L"BTN_EVENT"}}));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForPixel(main, 20, 64, kButtonOff, 5000));
    const HWND button = ControlWindow(main, L"BTN");
    if (c.hideFirst)
        SendMessageW(main, WM_SCRIPT_SHOWWINDOW, 0, 0);

    const std::wstring path = script_msg::BuildStringList({dir_.file(L"screen.ini")});
    SendMessageW(main, c.rebuild, reinterpret_cast<WPARAM>(path.c_str()), 0);
    ASSERT_NE(ControlWindow(main, L"BTN"), button) << "the screen was built again";
    EXPECT_EQ(IsWindowVisible(main) != FALSE, !c.hideFirst) << "the window is shown only as the script has it";

    SendMessageW(main, WM_SCRIPT_SHOWWINDOW, 1, 0);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_TRUE(WaitForPixel(main, 700, 300, kBackground, 3000)) << "the background is drawn";
    EXPECT_TRUE(WaitForPixel(main, 20, 64, kButtonOff, 3000)) << "and the button";
    testsupport::SaveShot(Capture::ClientArea(main), std::wstring(L"rebuilt_") + (c.hideFirst ? L"hidden" : L"shown"));
}

INSTANTIATE_TEST_SUITE_P(Orders, HiddenWindow,
                         ::testing::Values(HiddenCase{"ScreenWhileHidden", true, WM_SCRIPT_SCREEN},
                                           HiddenCase{"RedrawWhileHidden", true, WM_SCRIPT_REDRAW},
                                           HiddenCase{"RedrawWhileShown", false, WM_SCRIPT_REDRAW}),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a control without a window

std::wstring ReadLauncherLog()
{
    return testsupport::ReadUtf16(GetDebugLogPath());
}

// The list view's wrapper class admits one list view per screen: the second has no window.
TEST_F(ScreenBuild, AControlWithoutAWindowIsNotLoggedAndTheScreenGoesOn)
{
    const std::wstring listView = L"CLASS=KELVOR_LISTVIEW\nTEXT=ONE\n";
    WriteMedium(L"[LOG]\nFORMAT=1\nNOT_DELETE=1\n" + testsupport::OneScreenIni(),
                SkinScreen(L"Two Lists", L"PANE",
                           L"[PANE]\nAREA=0,0,789,299\nCONTROL=LIST_ONE,LIST_TWO,BTN\n[LIST_ONE]\nAREA=10,10,209,109\n" +
                               listView + L"[LIST_TWO]\nAREA=10,130,209,229\n" + listView +
                               L"[BTN]\nCLASS=KELVOR_BUTTON\nAREA=300,60,419,92\nTEXT=Go\nBUTTONCOLOR=TEST\nBUTTONSIZE=T\n"));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForPixel(main, 310, 64, kButtonOff, 5000)) << "the controls after it are built";
    EXPECT_NE(ControlWindow(main, L"LIST_ONE"), nullptr);
    EXPECT_EQ(ControlWindow(main, L"LIST_TWO"), nullptr);
    SendMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.WaitForExit(10000));
    const std::wstring log = ReadLauncherLog();
    DeleteFileW(GetDebugLogPath().c_str());
    EXPECT_FALSE(log.empty()) << "the run was logged";
    EXPECT_EQ(log.find(L"LIST_TWO"), std::wstring::npos) << log;
}

}  // namespace

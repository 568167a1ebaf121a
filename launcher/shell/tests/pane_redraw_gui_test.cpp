// A pane rebuilt while the launcher's focus rests on one of its controls or elsewhere: afterwards
// exactly one control holds the focus, the one that held it before (or its neighbour when the
// rebuild disabled it), and the keyboard goes on from there without a click.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "engine_protocol.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "script_engine.h"
#include "focus_keys.h"
#include "test_support.h"
#include "variables.h"

using namespace shelltest;

namespace {

const wchar_t kInit[] = LR"([INIT]
LET=VARS
[VARS]
%LIST_STATE%=on
)";

// The rebuilt pane holds the three standard kinds and, after them, a bitmap button with
// DEFAULTBTN; the check box of the second pane stays as it is.
const wchar_t kSections[] = LR"([PANE]
AREA=0,0,789,299
CONTROL=LB,EB,PB,BTN_D
[LB]
CLASS=KELVOR_LISTBOX
AREA=10,10,209,109
TEXT=Alpha,Beta,Gamma
ENABLE=LIST_ON
[LIST_ON]
IF=%LIST_STATE%,on
[EB]
CLASS=KELVOR_STANDARDEDITBOX
AREA=10,130,309,155
TEXT=C:\Start
[PB]
CLASS=KELVOR_STANDARDBUTTON
AREA=10,170,129,199
TEXT=Push
[BTN_D]
CLASS=KELVOR_BUTTON
AREA=400,60,519,92
TEXT=D
BUTTONCOLOR=TEST
BUTTONSIZE=T
DEFAULTBTN=1
[OTHER]
AREA=0,300,789,499
CONTROL=CHK
[CHK]
CLASS=KELVOR_CHECKBOX
AREA=10,10,200,34
TEXT=Check
)";

// Tab order from BTN_D, which holds the focus when the screen is built.
const std::vector<std::wstring> kTabOrder = {L"CHK", L"LB", L"EB", L"PB", L"BTN_D"};

class PaneRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSkins(dir_.path());
        testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), testsupport::OneScreenIni(L"INITIALIZE=INIT\n", kInit));
        testsupport::WriteUtf16Ini(dir_.file(L"screen.ini"), SkinScreen(L"Pane Redraw", L"PANE,OTHER", kSections));
    }
    HWND Start(LauncherRun& run)
    {
        HWND main = run.WaitForVisibleWindow(15000);
        if (!main)
            return nullptr;
        WaitForPixel(main, 410, 64, kButtonOff, 5000);
        if (!testsupport::WaitUntil([&] { return FocusedSection(run.threadId()) == L"BTN_D"; }, 3000))
            return nullptr;
        return main;
    }
    // Tabs from BTN_D to the control given.
    static void TabTo(DWORD ui, const std::wstring& section)
    {
        for (const std::wstring& next : kTabOrder) {
            PressKey(ui, VK_TAB);
            if (next == section)
                return;
        }
    }
    static void RedrawPane(HWND main, const wchar_t* pane)
    {
        const std::wstring name = script_msg::BuildStringList({pane});
        SendMessageW(main, WM_SCRIPT_REDRAWPAIN, reinterpret_cast<WPARAM>(name.c_str()), 0);
    }
    testsupport::TempDir dir_{L"kvpane"};
};

struct FocusCase {
    const wchar_t* holder;     // the control holding the focus when PANE is rebuilt
    bool disableList;          // the rebuild disables the list box
    const wchar_t* afterward;  // the control holding the focus after the rebuild
    const wchar_t* next;       // where Tab goes from there
};

void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::wstring(c.holder)) << (c.disableList ? " disabled" : "");
}

class PaneRedrawFocus : public PaneRedraw, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(PaneRedrawFocus, TheFocusStaysWithOneControlAndTheKeysGoOnFromIt)
{
    const FocusCase& c = GetParam();
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_NE(main, nullptr);
    DWORD ui = run.threadId();
    TabTo(ui, c.holder);
    ASSERT_EQ(FocusedSection(ui), c.holder);
    const HWND before = ControlWindow(main, L"LB");
    if (c.disableList)
        OnInterfaceThread(main, [] { GetScriptEngine()->Variables().SetString(L"LIST_STATE", L"off"); });

    RedrawPane(main, L"PANE");
    ASSERT_NE(ControlWindow(main, L"LB"), before) << "the pane was rebuilt";
    EXPECT_EQ(FocusedSection(ui), c.afterward);
    EXPECT_EQ(FocusHolders(main), std::vector<std::wstring>{c.afterward});
    if (WaitForPixel(main, 410, 64, kButtonOff, 3000))
        testsupport::SaveShot(Capture::ClientArea(main), std::wstring(L"pane_redraw_") + c.holder);
    PressKey(ui, VK_TAB);
    EXPECT_EQ(FocusedSection(ui), c.next) << "Tab goes on from the control holding the focus";
    EXPECT_EQ(FocusHolders(main), std::vector<std::wstring>{c.next});
}

INSTANTIATE_TEST_SUITE_P(Holders, PaneRedrawFocus,
                         ::testing::Values(FocusCase{L"LB", false, L"LB", L"EB"},
                                           FocusCase{L"EB", false, L"EB", L"PB"},
                                           FocusCase{L"PB", false, L"PB", L"BTN_D"},
                                           FocusCase{L"CHK", false, L"CHK", L"LB"},
                                           FocusCase{L"LB", true, L"CHK", L"EB"}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) {
                             std::string name;
                             for (const wchar_t* p = info.param.holder; *p; ++p)
                                 name += static_cast<char>(*p);
                             return name + (info.param.disableList ? "_disabled" : "");
                         });

// The push button that the main window gave the focus back to (after a dialog of its click, say)
// takes it again after the rebuild, before the standard control that had it since.
TEST_F(PaneRedraw, TheLastFocusedPushButtonTakesTheFocusBack)
{
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_NE(main, nullptr);
    DWORD ui = run.threadId();
    HWND push = GetWindow(ControlWindow(main, L"PB"), GW_CHILD);
    ASSERT_NE(push, nullptr);
    Click(push, 5, 5);
    OnInterfaceThread(main, [&] { SetFocus(main); });  // the main window is focused again
    ASSERT_EQ(FocusedWindow(ui), push) << "the main window passed its focus on to the clicked button";
    for (int tab = 0; tab < 3; ++tab)
        PressKey(ui, VK_TAB);  // from PB past BTN_D and CHK to LB
    ASSERT_EQ(FocusedSection(ui), L"LB");

    RedrawPane(main, L"PANE");
    EXPECT_EQ(FocusedSection(ui), L"PB");
    EXPECT_NE(FocusedWindow(ui), push) << "the rebuilt button's own window";
    EXPECT_EQ(FocusHolders(main), std::vector<std::wstring>{L"PB"});
    EXPECT_EQ(shell::LastFocusWindow(), nullptr) << "the window is forgotten once used";
}

}  // namespace

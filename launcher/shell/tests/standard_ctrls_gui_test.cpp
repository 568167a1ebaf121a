// The standard-control wrappers on a launcher screen: the list box, push button and edit box
// becoming their EVENT with the value in LPARAM, the rich text showing a licence file, and Tab
// and Shift+Tab running through skinned and standard controls with the launcher's focus on exactly
// one control at every step.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>
#include <string>
#include "control_media.h"
#include "ctrl_table.h"
#include "focus_keys.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "pixel_probe.h"
#include "control_site.h"
#include "input_method.h"
#include "shot.h"
#include "standard_ctrl.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

const wchar_t kEvents[] = LR"(LIST_EVENT=ON_LIST
LIST2_EVENT=ON_LIST2
PUSH_EVENT=ON_PUSH
EDIT_EVENT=ON_EDIT
[ON_LIST]
LET=REC_LIST
[REC_LIST]
@SOFTWARE\KelvorShellTests;List@=LIST %LPARAM%
[ON_LIST2]
LET=REC_LIST2
[REC_LIST2]
@SOFTWARE\KelvorShellTests;List2@=LIST2 %LPARAM%
[ON_PUSH]
LET=REC_PUSH
[REC_PUSH]
@SOFTWARE\KelvorShellTests;Push@=PUSH %LPARAM%
[ON_EDIT]
LET=REC_EDIT
[REC_EDIT]
@SOFTWARE\KelvorShellTests;Edit@=EDIT %LPARAM%
)";

const wchar_t kControls[] = L"BTN_A,LB,CHK,EB,PB,RT,LB2,LB_HIDDEN";

const wchar_t kSections[] = LR"([BTN_A]
CLASS=KELVOR_BUTTON
AREA=10,10,129,42
TEXT=A
BUTTONCOLOR=TEST
BUTTONSIZE=T
DEFAULTBTN=1
EVENT=A_EVENT
[LB]
CLASS=KELVOR_LISTBOX
AREA=10,60,209,159
TEXT=Alpha,Beta,Gamma
DEFAULT=Beta
EVENT=LIST_EVENT
[CHK]
CLASS=KELVOR_CHECKBOX
AREA=230,60,400,84
TEXT=Check
[EB]
CLASS=KELVOR_STANDARDEDITBOX
AREA=10,180,309,205
TEXT=C:\Start
EVENT=EDIT_EVENT
[PB]
CLASS=KELVOR_STANDARDBUTTON
AREA=10,220,129,249
TEXT=Push
EVENT=PUSH_EVENT
[RT]
CLASS=KELVOR_RICHTEXT
AREA=420,60,719,259
FILE=%SRC%\licence.rtf
FONTFACE=Arial
[LB2]
CLASS=KELVOR_LISTBOX
AREA=230,100,400,159
TEXT=One,Two
DEFAULT=Nine
EVENT=LIST2_EVENT
[LB_HIDDEN]
CLASS=KELVOR_LISTBOX
AREA=230,300,400,359
TEXT=Hidden
IF=FALSE
)";

const char kLicence[] = "{\\rtf1\\ansi {\\b Licence} terms of the demo\\par Second line\\par}";

HWND ChildOf(HWND wrapper)
{
    return wrapper ? GetWindow(wrapper, GW_CHILD) : nullptr;
}

// Shift held in the interface thread's key state (shared with this thread while attached).
class ShiftHeld {
public:
    explicit ShiftHeld(DWORD ui) : ui_(ui)
    {
        AttachThreadInput(GetCurrentThreadId(), ui_, TRUE);
        Set(0x80);
    }
    ~ShiftHeld()
    {
        Set(0);
        AttachThreadInput(GetCurrentThreadId(), ui_, FALSE);
    }

private:
    void Set(BYTE state)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = state;
        keys[VK_LSHIFT] = state;
        SetKeyboardState(keys);
    }
    DWORD ui_;
};

class StandardCtrlsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"List", L"List2", L"Push", L"Edit"})
            DeleteTestValue(name);
        WriteOneScreenMedium(dir_.path(), OneScreenIni(kEvents),
                             OneScreen(L"Standard controls", kControls, kSections));
        testsupport::WriteBytes(dir_.file(L"licence.rtf"), kLicence, sizeof(kLicence) - 1);
    }
    HWND Start(LauncherRun& run)
    {
        HWND window = run.WaitForVisibleWindow(15000);
        if (window) {
            WaitForPixel(window, 700, 300, kBackground, 5000);
            WaitForPixel(window, 20, 14, kButtonOff, 5000);
        }
        return window;
    }
    testsupport::TempDir dir_{L"kvstd"};
};

TEST_F(StandardCtrlsGui, ListSelectionsBecomeTheEventWithTheIndex)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WaitForTestValue(L"List", 3000), L"LIST 1") << "the DEFAULT item is reported at creation";
    EXPECT_EQ(WaitForTestValue(L"List2", 3000), L"LIST2 0") << "a DEFAULT outside the list selects the first item";
    DeleteTestValue(L"List");
    HWND list = ChildOf(ControlWindow(window, L"LB"));
    ASSERT_NE(list, nullptr);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(WaitForTestValue(L"List", 3000), L"LIST 2");
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
}

TEST_F(StandardCtrlsGui, AHiddenListBoxKeepsAVisibleWrapperAroundAHiddenList)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND wrapper = ControlWindow(window, L"LB_HIDDEN");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(IsWindowVisible(wrapper));
    ASSERT_NE(ChildOf(wrapper), nullptr);
    EXPECT_FALSE(IsWindowVisible(ChildOf(wrapper)));
}

TEST_F(StandardCtrlsGui, PushButtonTextRequestsReachItsTextRecordNotItsCaption)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND wrapper = ControlWindow(window, L"PB");
    EXPECT_EQ(SendMessageW(wrapper, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed")), 1);
    wchar_t text[64] = {};
    EXPECT_EQ(SendMessageW(wrapper, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_STREQ(text, L"Renamed");
    GetWindowTextW(ChildOf(wrapper), text, 63);
    EXPECT_STREQ(text, L"Push") << "the button shows the caption it was made with";
}

TEST_F(StandardCtrlsGui, PushButtonClickAndEnterBecomeTheEventWithStateOne)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND button = ChildOf(ControlWindow(window, L"PB"));
    ASSERT_NE(button, nullptr);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(WaitForTestValue(L"Push", 3000), L"PUSH 1");
    DeleteTestValue(L"Push");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusedWindow(run.threadId()) == button; }, 2000));
    PressKey(run.threadId(), VK_RETURN);
    EXPECT_EQ(WaitForTestValue(L"Push", 3000), L"PUSH 1") << "Enter clicks the focused button like Space";
}

TEST_F(StandardCtrlsGui, EditBoxPostsEveryChangeWithTheWholeText)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND edit = ChildOf(ControlWindow(window, L"EB"));
    ASSERT_NE(edit, nullptr);
    Sleep(300);
    EXPECT_EQ(ReadTestValue(L"Edit"), L"") << "the starting text posts nothing";
    EXPECT_EQ(shell::SharedFolder(), L"C:\\Start");
    PostMessageW(edit, WM_KEYDOWN, VK_END, 0);
    PostMessageW(edit, WM_CHAR, L'X', 0);
    EXPECT_EQ(WaitForTestValue(L"Edit", 3000), L"EDIT C:\\StartX");
    DeleteTestValue(L"Edit");
    PostMessageW(edit, WM_CHAR, L'Y', 0);
    EXPECT_EQ(WaitForTestValue(L"Edit", 3000), L"EDIT C:\\StartXY");
    EXPECT_EQ(shell::SharedFolder(), L"C:\\StartXY");
    for (int i = 0; i < 150; ++i)
        PostMessageW(edit, WM_CHAR, L'z', 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return GetWindowTextLengthW(edit) >= 150; }, 5000));
    Sleep(300);  // the characters past the limit have been handled too
    EXPECT_EQ(GetWindowTextLengthW(edit), 150) << "input stops at 150 characters";
}

// Under [KELVOR] IMECTRL=1 the edit box asks the main window to let the input method's status
// window open while it has the focus, and to close it when the focus moves to another control.
TEST_F(StandardCtrlsGui, EditBoxOpensTheInputMethodWhileFocusedUnderImeControl)
{
    std::wstring ini = OneScreenIni(kEvents);
    ini.replace(ini.find(L"SCRIPT=MAIN\n"), 12, L"SCRIPT=MAIN\nIMECTRL=1\n");
    testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), ini);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    DWORD ui = run.threadId();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusedSection(ui) == L"BTN_A"; }, 3000));
    EXPECT_TRUE(shell::ImeControlled());
    EXPECT_FALSE(shell::ImeStatusOpen());
    PressKey(ui, VK_TAB);
    PressKey(ui, VK_TAB);
    PressKey(ui, VK_TAB);
    ASSERT_EQ(FocusedSection(ui), L"EB");
    EXPECT_TRUE(testsupport::WaitUntil([] { return shell::ImeStatusOpen(); }, 2000));
    PressKey(ui, VK_TAB);
    ASSERT_EQ(FocusedSection(ui), L"PB");
    EXPECT_TRUE(testsupport::WaitUntil([] { return !shell::ImeStatusOpen(); }, 2000));
}

TEST_F(StandardCtrlsGui, RichTextShowsTheLicenceFile)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND rich = ChildOf(ControlWindow(window, L"RT"));
    ASSERT_NE(rich, nullptr);
    wchar_t text[256] = {};
    GetWindowTextW(rich, text, 255);
    std::wstring lines;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'\r')
            lines += L'|';
        else if (*p != L'\n')
            lines += *p;
    }
    EXPECT_EQ(lines.substr(0, 37), L"Licence terms of the demo|Second line");
    EXPECT_TRUE(GetWindowLongW(rich, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(IsWindowVisible(rich));
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return Capture::ClientArea(window).CountNear(RECT{420, 60, 720, 100}, RGB(0, 0, 0), 80) > 30; }, 3000))
        << "the text is drawn";
    SaveShot(SettledPicture(window), L"standard_controls");
}

// The keyboard focus given back to a standard control: the one with the focus flag, or the push
// button the main window focused last. Called here with this thread's input joined to the
// launcher's, as the launcher's own calls are on its thread.
TEST_F(StandardCtrlsGui, FocusIsGivenBackToTheFlaggedControlAndTheLastButton)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    DWORD ui = run.threadId();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusedSection(ui) == L"BTN_A"; }, 3000));
    AttachThreadInput(GetCurrentThreadId(), ui, TRUE);
    EXPECT_EQ(shell::RestoreStandardCtrlFocus(), 1) << "a skin control holds the mark";
    PressKey(ui, VK_TAB);
    ASSERT_EQ(FocusedSection(ui), L"LB");
    SetFocus(nullptr);
    EXPECT_EQ(shell::RestoreStandardCtrlFocus(), 2);
    EXPECT_EQ(FocusedWindow(ui), ChildOf(ControlWindow(window, L"LB")));
    HWND push = ChildOf(ControlWindow(window, L"PB"));
    shell::SetLastFocusWindow(push);
    shell::RestoreStandardButtonFocus();
    EXPECT_EQ(FocusedWindow(ui), push);
    EXPECT_EQ(FocusHolders(window), std::vector<std::wstring>{L"PB"});
    shell::SetLastFocusWindow(nullptr);
    shell::ClearFocusMarks();
    EXPECT_EQ(FocusHolders(window), std::vector<std::wstring>{}) << "with no mark anywhere the flags go";
    EXPECT_EQ(shell::RestoreStandardCtrlFocus(), -1);
    AttachThreadInput(GetCurrentThreadId(), ui, FALSE);
}

TEST_F(StandardCtrlsGui, TabAndShiftTabRunThroughSkinnedAndStandardControls)
{
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    DWORD ui = run.threadId();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusedSection(ui) == L"BTN_A"; }, 3000));
    const wchar_t* forward[] = {L"LB", L"CHK", L"EB", L"PB", L"RT", L"LB2", L"BTN_A"};
    for (const wchar_t* expected : forward) {
        PressKey(ui, VK_TAB);
        EXPECT_EQ(FocusedSection(ui), expected);
        EXPECT_EQ(FocusHolders(window), std::vector<std::wstring>{expected});
    }
    const wchar_t* backward[] = {L"LB2", L"RT", L"PB", L"EB", L"CHK", L"LB", L"BTN_A"};
    for (const wchar_t* expected : backward) {
        {
            ShiftHeld shift(ui);
            PressKey(ui, VK_TAB);
        }
        EXPECT_EQ(FocusedSection(ui), expected);
        EXPECT_EQ(FocusHolders(window), std::vector<std::wstring>{expected});
    }
    HWND edit = ChildOf(ControlWindow(window, L"EB"));
    wchar_t text[64] = {};
    GetWindowTextW(edit, text, 63);
    EXPECT_STREQ(text, L"C:\\Start") << "Tab through the edit box types nothing";
}

}  // namespace

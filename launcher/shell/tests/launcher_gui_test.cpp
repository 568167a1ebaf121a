// The launcher for real under the test display: screens from fixture media, pixels of the
// skins, clicks and keys becoming script events, focus movement, end words and the reboot seam.
#include <gtest/gtest.h>
#include <windows.h>
#include <dbt.h>
#include <string>
#include <vector>
#include "control_kinds.h"
#include "ctrl_table.h"
#include "engine_protocol.h"
#include "launcher_driver.h"
#include "launcher_entry.h"
#include "machine_table.h"
#include "medium_fixture.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

using namespace shelltest;

namespace {

// Runs the launcher inside the test process on a fixture medium and checks it from outside,
// through window handles, pixels and registry values. A test writes its medium first, then creates
// a LauncherRun, waits for the painted window and sends input. The fixture scripts turn a
// control's event into a registry value such as "CLICK 1", which the test reads back and deletes
// before it expects the next one. Shutdown, restart and RunOnce calls go to Recorder through the
// overridden machine table, so a restart is counted and not carried out. Recorder's statics are
// shared by the tests in the process.
const wchar_t kCaption[] = L"Shell Test First";

// Builds the main script with two screens, FIRST and SECOND. An event names a section whose LET
// leads to a REC_ section, and that one writes the registry value the tests wait for. END=NEXT
// leads from FIRST to SECOND and END=PREV leads back.
std::wstring LauncherIni(const std::wstring& endWord)
{
    // The raw string is split so that endWord completes the END= line of [ON_END]: "REBOOT" gives
    // END=REBOOT for the event BTN_END raises.
    return LR"([KELVOR]
SCRIPT=MAIN

[MAIN]
FIRST=
SECOND=

[FIRST]
SCREEN=%SRC%\first.ini
CLICK_EVENT=ON_CLICK
CHECK_EVENT=ON_CHECK
RADIO_EVENT=ON_RADIO
NEXT_EVENT=ON_NEXT
END_EVENT=ON_END

[ON_CLICK]
LET=REC_CLICK
[REC_CLICK]
@SOFTWARE\KelvorShellTests;Event@=CLICK %LPARAM%

[ON_CHECK]
LET=REC_CHECK
[REC_CHECK]
@SOFTWARE\KelvorShellTests;Event@=CHECK %LPARAM%

[ON_RADIO]
LET=REC_RADIO
[REC_RADIO]
@SOFTWARE\KelvorShellTests;Event@=RADIO %LPARAM%

[ON_NEXT]
END=NEXT

[ON_END]
END=)" + endWord + LR"(

[SECOND]
SCREEN=%SRC%\second.ini
BEGIN=SECOND_BEGIN
BACK_EVENT=ON_BACK

[SECOND_BEGIN]
LET=REC_SECOND
[REC_SECOND]
@SOFTWARE\KelvorShellTests;Screen@=SECOND

[ON_BACK]
END=PREV
)";
}

// A control's AREA counts from its pane's corner, so RAD3 at 10,90 in PANE_B lies at 10,290 in the
// window. The pixel positions in the tests depend on these numbers. The order of the CONTROL lists
// matters too, because the Tab test expects it, with BTN_OFF disabled between two live controls
// and RAD2 turned on by FLAG=TRUE.
const wchar_t kFirstScreen[] = LR"([SCREEN]
CAPTION=Shell Test First
BACKGROUND=BACK
PAIN=PANE_A,PANE_B

[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH

[PANE_A]
AREA=0,0,789,199
CONTROL=TXT,BTN_CLICK,BTN_OFF,CHK,BTN_END

[TXT]
CLASS=KELVOR_TEXT
AREA=10,10,300,40
TEXT=Hello
FONTSIZE=14
TEXTCOLOR=0,0,0

[BTN_CLICK]
CLASS=KELVOR_BUTTON
AREA=10,60,130,92
TEXT=Go
BUTTONCOLOR=TEST
BUTTONSIZE=T
TRANSPARENTCOLOR=FF00FF
DEFAULTBTN=1
EVENT=CLICK_EVENT

[BTN_OFF]
CLASS=KELVOR_BUTTON
AREA=150,60,270,92
TEXT=Off
BUTTONCOLOR=TEST
BUTTONSIZE=T
ENABLE=FALSE
EVENT=OFF_EVENT

[CHK]
CLASS=KELVOR_CHECKBOX
AREA=300,60,500,84
TEXT=Check
EVENT=CHECK_EVENT

[BTN_END]
CLASS=KELVOR_BUTTON
AREA=520,60,640,92
TEXT=End
BUTTONCOLOR=TEST
BUTTONSIZE=T
EVENT=END_EVENT

[PANE_B]
AREA=0,200,789,399
CONTROL=RAD1,RAD2,RAD3,BTN_NEXT

[RAD1]
CLASS=KELVOR_RADIOBUTTON
AREA=10,10,200,34
TEXT=One
EVENT=RADIO_EVENT

[RAD2]
CLASS=KELVOR_RADIOBUTTON
AREA=10,50,200,74
TEXT=Two
FLAG=TRUE
EVENT=RADIO_EVENT

[RAD3]
CLASS=KELVOR_RADIOBUTTON
AREA=10,90,200,114
TEXT=Three
EVENT=RADIO_EVENT

[BTN_NEXT]
CLASS=KELVOR_BUTTON
AREA=300,10,420,42
TEXT=Next
BUTTONCOLOR=TEST
BUTTONSIZE=T
EVENT=NEXT_EVENT
)";

// BTN_BACK has the rectangle of the first screen's BTN_CLICK, so the probe point 20,64 lies inside
// it as well.
const wchar_t kSecondScreen[] = LR"([SCREEN]
CAPTION=Shell Test Second
BACKGROUND=BACK
PAIN=PANE

[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH

[PANE]
AREA=0,0,789,199
CONTROL=BTN_BACK

[BTN_BACK]
CLASS=KELVOR_BUTTON
AREA=10,60,130,92
TEXT=Back
BUTTONCOLOR=TEST
BUTTONSIZE=T
DEFAULTBTN=1
EVENT=BACK_EVENT
)";

// Static members, because the machine table takes plain function pointers that carry no object.
// timeout, force and rebootFlag start at the opposite of what the restart test expects (99, TRUE,
// FALSE against 0, FALSE, TRUE).
struct Recorder {
    static inline int shutdowns = 0;
    static inline int exits = 0;
    static inline int reruns = 0;
    static inline int rerunBeforeShutdown = 0;
    static inline BOOL rebootFlag = FALSE;
    static inline DWORD timeout = 99;
    static inline BOOL force = TRUE;
    static BOOL WINAPI Shutdown(LPWSTR, LPWSTR, DWORD t, BOOL f, BOOL reboot)
    {
        ++shutdowns;
        rebootFlag = reboot;
        timeout = t;
        force = f;
        // Keeps the RunOnce count as it stood at the moment of the shutdown call. With
        // REBOOT_RERUN it is 1 if RunOnce came first and 0 if the order were turned round, which
        // the final counts alone could not tell.
        rerunBeforeShutdown = reruns;
        // Success here keeps the launcher from going on to ExitWindowsEx, which the restart test
        // checks through the exits count.
        return TRUE;
    }
    static BOOL WINAPI Exit(UINT, DWORD)
    {
        ++exits;
        return TRUE;
    }
    static bool RunOnce(const wchar_t*)
    {
        ++reruns;
        return true;
    }
};

// The medium folder and the table overrides are members, while LauncherRun is a local of the test
// body. The run is therefore destroyed first, with its files and the replaced functions still in
// place.
class LauncherGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The functions are replaced before a test body starts the launcher, so its thread finds
        // the recorders from the beginning.
        machine_->initiateSystemShutdown = Recorder::Shutdown;
        machine_->exitWindowsEx = Recorder::Exit;
        machine_->registerRunOnce = Recorder::RunOnce;
        machine_->fileOwner = AdministratorsOwnEveryFile;
        Recorder::shutdowns = Recorder::exits = Recorder::reruns = 0;
        // Registry values outlive a test. An Event left by an earlier one would pass for the
        // report of a click that never happened.
        DeleteTestValue(L"Event");
        DeleteTestValue(L"Screen");
    }
    // Must run before LauncherRun is created, since the launcher reads these files. A test that
    // needs another first screen passes its text in; the second one is the same for all.
    void WriteMedium(const std::wstring& endWord, const std::wstring& firstScreen = kFirstScreen)
    {
        WriteSkins(dir_.path());
        testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), LauncherIni(endWord));
        testsupport::WriteUtf16Ini(dir_.file(L"first.ini"), firstScreen);
        testsupport::WriteUtf16Ini(dir_.file(L"second.ini"), kSecondScreen);
    }
    // Returns null when no window shows within 15 seconds. The results of the pixel waits are
    // dropped, so a skin that never appears is left to the test's own checks.
    HWND StartAndWait(LauncherRun& run)
    {
        HWND window = run.WaitForVisibleWindow(15000);
        // Buttons ignore the mouse until they have painted once: wait for their skins.
        if (window) {
            // The point 700,300 is bare background in PANE_B; 20,64 lies in BTN_CLICK and 540,64
            // in BTN_END, the two buttons the tests click most.
            WaitForPixel(window, 700, 300, kBackground, 5000);
            WaitForPixel(window, 20, 64, kButtonOff, 5000);
            WaitForPixel(window, 540, 64, kButtonOff, 5000);
        }
        return window;
    }
    testsupport::TempDir dir_{L"kvgui"};
    MachineSeam::Override machine_;  // restored after the test
};

std::wstring Title(HWND window)
{
    wchar_t text[256] = {};
    // The buffer is larger than the longest caption used here, 200 characters, so a title that
    // comes back shorter was cut by the launcher and not by this function.
    GetWindowTextW(window, text, 255);
    return text;
}

TEST_F(LauncherGui, ShowsScreenWithCaptionBackgroundAndButtonStates)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kCaption, Title(window));
    const Capture shot = Capture::ClientArea(window);
    EXPECT_EQ(kBackground, shot.At(700, 300));
    EXPECT_EQ(kButtonOff, shot.At(20, 64)) << "normal state";
    EXPECT_EQ(kBackground, shot.At(10, 60)) << "magenta corner of the left piece is transparent";
    EXPECT_EQ(kButtonDisabled, shot.At(160, 64)) << "ENABLE=FALSE draws the disabled skin";
    EXPECT_GT(shot.CountNear(RECT{10, 10, 300, 40}, RGB(0, 0, 0), 60), 20) << "text control drew its text";
    HWND button = ControlWindow(window, L"BTN_CLICK");
    ASSERT_NE(nullptr, button);
    Hover(button, 5, 5);
    EXPECT_TRUE(WaitForPixel(window, 20, 64, kButtonHover, 2000)) << "hover state";
    // Press and release are posted apart, with a pixel wait between them; posted together, the
    // pressed picture could be gone before it was seen.
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(WaitForPixel(window, 20, 64, kButtonOn, 2000)) << "pressed state";
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(L"CLICK 1", WaitForTestValue(L"Event", 3000)) << "the click became EVENT with its state in LPARAM";
    EXPECT_TRUE(WaitForPixel(window, 20, 64, kButtonOff, 2000)) << "released";
}

TEST_F(LauncherGui, ReleaseOutsideButtonSendsNothing)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    HWND button = ControlWindow(window, L"BTN_CLICK");
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 120 pixels wide and x counts from its own left edge, so 500 is far outside it.
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    SendMessageW(button, WM_NULL, 0, 0);
    EXPECT_TRUE(WaitForPixel(window, 20, 64, kButtonOff, 2000));
    // That nothing was sent cannot be waited for, so a wrong event gets 300 ms to reach the
    // registry before the value is read.
    Sleep(300);
    EXPECT_EQ(L"", ReadTestValue(L"Event"));
}

TEST_F(LauncherGui, CheckBoxAndRadioClicksReportState)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    Click(ControlWindow(window, L"CHK"), 5, 5);
    EXPECT_EQ(L"CHECK 1", WaitForTestValue(L"Event", 3000));
    // Without this the CHECK 1 of the first click would still be there when the second one is
    // expected to report 0.
    DeleteTestValue(L"Event");
    Click(ControlWindow(window, L"CHK"), 5, 5);
    EXPECT_EQ(L"CHECK 0", WaitForTestValue(L"Event", 3000));
    DeleteTestValue(L"Event");
    Click(ControlWindow(window, L"RAD3"), 5, 5);
    EXPECT_EQ(L"RADIO 1", WaitForTestValue(L"Event", 3000));
    const Capture shot = Capture::ClientArea(window);
    // The y is pane top, control top and 12 pixels down: 302 for RAD3 and 262 for RAD2. The x of
    // 12 is two pixels inside the controls' left edge.
    EXPECT_EQ(RGB(0, 0, 0), shot.At(12, 200 + 90 + 12)) << "RAD3 shows on";
    EXPECT_EQ(RGB(255, 255, 255), shot.At(12, 200 + 50 + 12)) << "RAD2 released by the group";
}

TEST_F(LauncherGui, TabArrowsAndSpaceMoveAcrossPanesAndRadioGroups)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    DWORD ui = run.threadId();
    // The launcher sets the focus on its own thread while it builds the screen, so the test polls
    // for it instead of reading it once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusedWindow(ui) == ControlWindow(window, L"BTN_CLICK"); }, 3000))
        << "DEFAULTBTN control holds the focus after the screen is built";
    // Tab follows the CONTROL lists from one pane into the next and wraps after the last control.
    // It passes over the text and the disabled button, and it stops once in the radio group, at
    // RAD2, the button that is on.
    const wchar_t* tabOrder[] = {L"CHK", L"BTN_END", L"RAD2", L"BTN_NEXT", L"BTN_CLICK"};
    for (const wchar_t* expected : tabOrder) {
        PressKey(ui, VK_TAB);
        EXPECT_EQ(expected, SectionOf(FocusedWindow(ui))) << "Tab should reach " << testing::PrintToString(std::wstring(expected));
    }
    PressKey(ui, VK_RIGHT);
    EXPECT_EQ(L"CHK", SectionOf(FocusedWindow(ui))) << "Right skips the disabled button";
    PressKey(ui, VK_SPACE);
    EXPECT_EQ(L"CHECK 1", WaitForTestValue(L"Event", 3000));
    DeleteTestValue(L"Event");
    // From CHK the first Tab reaches BTN_END and the second enters the radio group again at RAD2.
    PressKey(ui, VK_TAB);
    PressKey(ui, VK_TAB);
    ASSERT_EQ(L"RAD2", SectionOf(FocusedWindow(ui)));
    PressKey(ui, VK_DOWN);
    EXPECT_EQ(L"RAD3", SectionOf(FocusedWindow(ui)));
    PressKey(ui, VK_SPACE);
    EXPECT_EQ(L"RADIO 1", WaitForTestValue(L"Event", 3000));
    PressKey(ui, VK_UP);
    EXPECT_EQ(L"RAD2", SectionOf(FocusedWindow(ui)));
    PressKey(ui, VK_UP);
    EXPECT_EQ(L"RAD1", SectionOf(FocusedWindow(ui)));
    // RAD1 is the first of its group, so this third Up has nowhere to go.
    PressKey(ui, VK_UP);
    EXPECT_EQ(L"RAD1", SectionOf(FocusedWindow(ui))) << "arrows do not wrap";
}

TEST_F(LauncherGui, NextMovesToSecondScreenAndBackReturns)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    Click(ControlWindow(window, L"BTN_NEXT"), 5, 5);
    EXPECT_EQ(L"SECOND", WaitForTestValue(L"Screen", 5000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Title(window) == L"Shell Test Second"; }, 3000));
    HWND back = nullptr;
    // The main window stays the same from screen to screen, but its controls are made anew, so
    // BTN_BACK is looked up until it exists.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (back = ControlWindow(window, L"BTN_BACK")) != nullptr; }, 3000));
    WaitForPixel(window, 20, 64, kButtonOff, 3000);
    Click(back, 5, 5);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Title(window) == kCaption; }, 5000));
}

// The END word of the script with the number of shutdown and RunOnce calls it must lead to.
struct EndCase {
    const wchar_t* word;
    int shutdowns;
    int reruns;
};

class LauncherEnd : public LauncherGui, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LauncherEnd, EndWordClosesWindowAndCarriesOutRequest)
{
    const EndCase& c = GetParam();
    WriteMedium(c.word);
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    Click(ControlWindow(window, L"BTN_END"), 5, 5);
    // The exit has to come first: the result and the Recorder counts are final only when the
    // launcher has finished.
    ASSERT_TRUE(run.WaitForExit(10000));
    EXPECT_EQ(0, run.result());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(c.shutdowns, Recorder::shutdowns);
    EXPECT_EQ(0, Recorder::exits) << "the shutdown call succeeded: no ExitWindowsEx";
    EXPECT_EQ(c.reruns, Recorder::reruns);
    // A case without a shutdown skips these checks, because the recorded arguments are not reset
    // between cases and would still be those of an earlier call.
    if (c.shutdowns) {
        EXPECT_TRUE(Recorder::rebootFlag);
        EXPECT_EQ(0u, Recorder::timeout);
        EXPECT_FALSE(Recorder::force);
        EXPECT_EQ(c.reruns, Recorder::rerunBeforeShutdown) << "RunOnce is registered before the restart";
    }
}

// REBOOT_RESUME restarts without a RunOnce entry, unlike REBOOT_RERUN, and the lower-case word
// shows that case does not matter.
INSTANTIATE_TEST_SUITE_P(Words, LauncherEnd,
    ::testing::Values(EndCase{L"END", 0, 0}, EndCase{L"REBOOT", 1, 0}, EndCase{L"REBOOT_RERUN", 1, 1},
                      EndCase{L"REBOOT_RESUME", 1, 0}, EndCase{L"reboot", 1, 0}),
    [](const ::testing::TestParamInfo<EndCase>& info) {
        std::string name;
        for (const wchar_t* p = info.param.word; *p; ++p)
            name += *p == L'_' ? '_' : static_cast<char>(*p);
        // REBOOT and reboot would give test names that differ in case alone, so the second is
        // called reboot_lower.
        return name + (info.param.word[0] == L'r' ? "_lower" : "");
    });

// A caption longer than its 128-character buffer is cut to fit; the screen is built as usual.
TEST_F(LauncherGui, LongCaptionShowsItsBeginning)
{
    const std::wstring caption = L"Long caption " + std::wstring(187, L'x');
    ASSERT_EQ(200u, caption.size());
    std::wstring screen = kFirstScreen;
    const std::wstring line = L"CAPTION=Shell Test First";
    // Changes a copy of the screen text. If the CAPTION line in kFirstScreen is reworded, find
    // returns npos and replace throws, so the test cannot go on with an unchanged caption.
    screen.replace(screen.find(line), line.size(), L"CAPTION=" + caption);
    WriteMedium(L"END", screen);
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window) << "the screen was built";
    // One of the 128 characters is the terminator, which leaves 127: the 13 of "Long caption " and
    // 114 of the 187 x's.
    EXPECT_EQ(caption.substr(0, 127), Title(window));
    EXPECT_FALSE(run.Exited());
}

// A fast double click: the first click counts, the second is swallowed, and the button is left
// free, so a third click counts again and nothing stays captured or drawn pressed.
TEST_F(LauncherGui, DoubleClickLeavesTheButtonFreeForTheNextClick)
{
    WriteMedium(L"END");
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    HWND button = ControlWindow(window, L"BTN_CLICK");
    ASSERT_NE(nullptr, button);
    // All four messages are posted without a wait, so the second press follows close on the first
    // release.
    for (int click = 0; click < 2; ++click) {
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    SendMessageW(button, WM_NULL, 0, 0);
    EXPECT_EQ(L"CLICK 1", WaitForTestValue(L"Event", 3000));
    DeleteTestValue(L"Event");
    Sleep(300);
    EXPECT_EQ(L"", ReadTestValue(L"Event")) << "the second click of the pair is swallowed";
    EXPECT_EQ(nullptr, CapturedWindow(run.threadId()));

    Click(button, 5, 5);
    EXPECT_EQ(L"CLICK 1", WaitForTestValue(L"Event", 3000)) << "the next click counts";
    EXPECT_EQ(nullptr, CapturedWindow(run.threadId())) << "no button keeps the mouse";
    EXPECT_TRUE(WaitForPixel(window, 20, 64, kButtonOff, 2000)) << "drawn released";
    // The next click reports the same text again, so only a deleted value can show that it was
    // counted.
    DeleteTestValue(L"Event");
    Click(button, 5, 5);
    EXPECT_EQ(L"CLICK 1", WaitForTestValue(L"Event", 3000)) << "and the one after it";
}

// Two device arrivals before the window has handled the first redraw request: each redraws the
// pane that DEVNODES_REDRAW_PAIN named at its own arrival.
TEST_F(LauncherGui, DeviceArrivalsEachRedrawTheirOwnPane)
{
    std::wstring screen = kFirstScreen;
    screen.replace(screen.find(L"PAIN=PANE_A,PANE_B"), wcslen(L"PAIN=PANE_A,PANE_B"), L"PAIN=PANE_A,PANE_B,PANE_C");
    // PANE_C starts at y 400, just below PANE_B, and its control has class KELVOR_ANIMETION but no
    // animation file.
    screen += L"\n[PANE_C]\nAREA=0,400,789,499\nCONTROL=ANIM\n\n[ANIM]\nCLASS=KELVOR_ANIMETION\nAREA=0,0,40,40\n";
    WriteMedium(L"END", screen);
    LauncherRun run(dir_.path());
    HWND window = StartAndWait(run);
    ASSERT_NE(nullptr, window);
    // A redraw makes a pane's controls anew, so a changed window handle for one of its sections is
    // the sign that the pane was redrawn.
    const HWND paneA = ControlWindow(window, L"BTN_CLICK");
    const HWND paneB = ControlWindow(window, L"RAD1");
    ASSERT_TRUE(paneA && paneB);
    std::vector<LRESULT> answers;
    // Both arrivals happen within one message, so no posted redraw can be handled between them. If
    // the pane's name were read only at redraw time, both requests would find PANE_B and BTN_CLICK
    // would keep its window.
    OnInterfaceThread(window, [&] {
        // An arrival asks for a redraw only while the screen has an animation control with a
        // window; one without its animation file gets a plain child window in its place.
        controls::DispCtrlRecord* animation = shell::FindNextDispCtrlOfKind(nullptr, controls::kKindAnimation);
        // Leaves answers empty, so the comparison with {1, 1} below fails instead of a null record
        // being used.
        if (!animation)
            return;
        if (!animation->window)
            animation->window = CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 400, 40, 40, window, nullptr, nullptr, nullptr);
        for (const wchar_t* pane : {L"PANE_A", L"PANE_B"}) {
            GetScriptEngine()->Variables().SetString(L"DEVNODES_REDRAW_PAIN", pane);
            SendMessageW(window, WM_VIEW_ARMDEVICEARRIVAL, 0, 0);
            DEV_BROADCAST_DEVICEINTERFACE_W arrival = {};
            arrival.dbcc_size = sizeof arrival;
            arrival.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
            // Sent from the window's own thread, the message goes straight to the window
            // procedure, and its answer is there before the next pane is named.
            answers.push_back(SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&arrival)));
        }
    });
    ASSERT_EQ((std::vector<LRESULT>{1, 1}), answers) << "both arrivals asked for a redraw";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ControlWindow(window, L"BTN_CLICK") != paneA; }, 3000))
        << "the first arrival redrew the pane it named";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ControlWindow(window, L"RAD1") != paneB; }, 3000));
}

}  // namespace

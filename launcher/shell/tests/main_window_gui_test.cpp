// The main window's own keyboard and the end of the Windows session: keys that come within 150
// milliseconds of the last key release are dropped (on a tick count the test steps), and an end
// of session that the script refuses posts REBOOTREJECT_EVENT and shows the refusal box once.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>

#include "control_state.h"
#include "ctrl_table.h"
#include "dialog_harness.h"
#include "engine_bridge.h"
#include "launcher_driver.h"
#include "machine_table.h"
#include "medium_fixture.h"
#include "session_end.h"
#include "test_support.h"

using namespace shelltest;

namespace {

// The tests start the launcher on a medium written to a temporary folder, send messages straight
// to its main window and read the outcome from the check box state, from values the script stores
// and from the windows on the desktop. Each test first writes the medium with its REBOOT word and
// then waits in Start until the script has stored Ready. The key test steps a tick count of its
// own in place of the machine's, and the session tests differ in whether the word is REJECT or
// ACCEPT.
const wchar_t kSections[] = LR"([PANE]
AREA=0,0,789,199
CONTROL=CHK,BTN
[CHK]
CLASS=KELVOR_CHECKBOX
AREA=10,10,200,34
TEXT=Check
DEFAULTBTN=1
[BTN]
CLASS=KELVOR_BUTTON
AREA=10,60,129,92
TEXT=Go
BUTTONCOLOR=TEST
BUTTONSIZE=T
)";

// REBOOTMODE in INITIALIZE with the REBOOT word given; every REBOOTREJECT_EVENT adds an "r" to
// the value Reject, which also shows REBOOT.
std::wstring LauncherIni(const std::wstring& rebootWord)
{
    // The handler appends before it stores, so the first refusal leaves "nr 1" and the second "nrr
    // 1". The count of r letters tells the tests how many events have run.
    return testsupport::OneScreenIni(L"INITIALIZE=INIT\nBEGIN=ON_BEGIN\nREBOOTREJECT_EVENT=ON_REJECT\n", LR"([INIT]
LET=VARS
REBOOTMODE=REFUSAL
[VARS]
%REJECTS%=n
[REFUSAL]
TEXT=Setup is still running.
CAPTION=Setup Busy
REBOOT=)" + rebootWord + LR"(
[ON_BEGIN]
LET=READY
[READY]
@SOFTWARE\KelvorShellTests;Ready@=1
[ON_REJECT]
LET=REC_REJECT
[REC_REJECT]
%REJECTS%=%REJECTS%r
@SOFTWARE\KelvorShellTests;Reject@=%REJECTS% %REBOOT%
)");
}

class MainWindowGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A Ready left from an earlier test would let Start go on before this launcher's script
        // has reached ON_BEGIN, and an old Reject would count as a refusal of this run.
        DeleteTestValue(L"Ready");
        DeleteTestValue(L"Reject");
    }
    void WriteMedium(const std::wstring& rebootWord)
    {
        // The skins must be on the medium before a LauncherRun is made, because the screen takes
        // its background and button pieces from them.
        WriteSkins(dir_.path());
        testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), LauncherIni(rebootWord));
        testsupport::WriteUtf16Ini(dir_.file(L"screen.ini"), SkinScreen(L"Main Window Keys", L"PANE", kSections));
    }
    HWND Start(LauncherRun& run)
    {
        HWND main = run.WaitForVisibleWindow(15000);
        if (!main || WaitForTestValue(L"Ready", 5000) != L"1")
            return nullptr;
        // The point is 10 pixels right and 4 down from the corner of BTN, past the 8-pixel left
        // piece and so on the flat middle one. The result is not used: a button in another colour
        // only delays the start by up to five seconds.
        WaitForPixel(main, 20, 64, kButtonOff, 5000);
        return main;
    }
    // As a member of the fixture the folder outlives the LauncherRun, which is a local of each
    // test body.
    testsupport::TempDir dir_{L"kvmain"};
};

// ---------------------------------------------------------------- key debounce

std::atomic<DWORD> g_tick{0};

DWORD WINAPI SteppedTick()
{
    // The launcher runs in this process and may call this from another thread than the one that
    // steps the tick, so the value is atomic.
    return g_tick.load();
}

// 1 while the check box is on, 0 while it is off (the pointer may rest on it: either way).
int CheckBoxOn(HWND main)
{
    // A sent message is answered by the window's own thread, so this returns only when that thread
    // is free to take it. The -1 below stays if no record has the section CHK, and it matches no
    // expected state.
    SendMessageW(main, WM_NULL, 0, 0);
    int on = -1;
    shell::ForEachCtrl([&](controls::DispCtrlRecord& r) {
        if (r.section == L"CHK")
            on = controls::IsCheckedState(r.state) ? 1 : 0;
    });
    return on;
}

struct KeyStep {
    UINT message;
    WPARAM key;
    // Set just before the message is sent. Only the differences between ticks matter.
    DWORD tick;
    int checkBox;  // the check box afterwards: 0 off, 1 on
    const char* why;
};

// Keys sent to the main window itself while the check box holds the focus mark: Space toggles it
// on its key-up unless the key was dropped.
const KeyStep kKeySteps[] = {
    {WM_KEYDOWN, VK_SPACE, 100000, 0, "a first key is taken"},
    {WM_KEYUP, VK_SPACE, 100050, 1, "its release toggles"},
    {WM_KEYDOWN, VK_SPACE, 100100, 1, "50 ms after the release: dropped"},
    {WM_KEYUP, VK_SPACE, 100120, 1, "the release of a dropped key does nothing"},
    {WM_KEYDOWN, VK_SPACE, 100270, 1, "150 ms after the last release: taken"},
    {WM_KEYDOWN, VK_SPACE, 100275, 1, "a repeat while the key is down is ignored, not dropped"},
    {WM_KEYUP, VK_SPACE, 100280, 0, "so the release still toggles"},
    {WM_KEYDOWN, VK_SPACE, 100380, 0, "held down too soon after the release: dropped"},
    {WM_KEYDOWN, VK_SPACE, 100420, 0, "held on: each repeat moves the window on"},
    {WM_KEYDOWN, VK_SPACE, 100520, 0, "240 ms after the release, 100 ms after the last repeat"},
    {WM_KEYDOWN, VK_SPACE, 100620, 0, "still held"},
    {WM_KEYUP, VK_SPACE, 100630, 0, "let go"},
    {WM_KEYDOWN, VK_SPACE, 100700, 0, "70 ms after letting go: dropped"},
    {WM_KEYUP, VK_SPACE, 100710, 0, ""},
    {WM_KEYUP, 'A', 100900, 0, "another key's release without its key-down leaves the tick"},
    {WM_KEYDOWN, VK_RETURN, 100920, 0, "210 ms after the last Space release: taken"},
    {WM_KEYUP, VK_RETURN, 100930, 1, "Enter toggles like Space"},
};

// The steps build on each other, so none can be moved or removed alone. After the release at
// 100280, the key-downs at 100380, 100420, 100520 and 100620 are each under 150 ms from the event
// before them, so the key stays dropped although 340 ms have passed since that release.
TEST_F(MainWindowGui, KeysWithin150MillisecondsOfTheLastReleaseAreDropped)
{
    MachineSeam::Override machine;
    // The override is declared before the launcher run, so the stepped tick stays in place until
    // the run has been destroyed.
    machine->tickCount = SteppedTick;
    // This leaves a full second before the first step at 100000, so that key is not near anything
    // that happened at start.
    g_tick = 99000;
    WriteMedium(L"ACCEPT");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(CheckBoxOn(main), 0);
    for (const KeyStep& step : kKeySteps) {
        g_tick = step.tick;
        // A key-up carries the previous-state and transition bits with a repeat count of 1.
        // Key-downs carry only the count, so the repeats in the table are not marked as repeats by
        // their flags.
        LPARAM flags = step.message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1;
        // Sending waits until the window has handled the key, so the tick cannot move on to the
        // next step too early.
        SendMessageW(main, step.message, step.key, flags);
        EXPECT_EQ(CheckBoxOn(main), step.checkBox) << "at " << step.tick << ": " << step.why;
    }
}

// ---------------------------------------------------------------- end of the session

struct DialogCount {
    const wchar_t* caption;
    int count;
};

BOOL CALLBACK CountDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<DialogCount*>(param);
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 63);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // EnumWindows goes over the windows of all processes, so a box of the same caption elsewhere
    // must not count.
    if (pid == GetCurrentProcessId() && IsWindowVisible(window) && wcscmp(text, search->caption) == 0)
        ++search->count;
    // Going on after a match is what lets a second box be seen.
    return TRUE;
}

// The shown top-level windows of this process with the caption.
int CountDialogs(const wchar_t* caption)
{
    DialogCount search{caption, 0};
    EnumWindows(CountDialog, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

LRESULT AskToEndSession(HWND main)
{
    // Neither test expects 99, so an answer that was not filled in cannot pass for 0 or 1.
    DWORD_PTR answer = 99;
    SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    return static_cast<LRESULT>(answer);
}

TEST_F(MainWindowGui, ARefusedEndOfSessionPostsTheEventAndShowsTheRefusalBoxOnce)
{
    WriteMedium(L"REJECT");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(AskToEndSession(main), 0) << "the session may not end";
    EXPECT_EQ(WaitForTestValue(L"Reject", 5000), L"nr 1") << "REBOOTREJECT_EVENT, with REBOOT set to 1";
    HWND box = dialogtest::WaitForDialog(L"Setup Busy");
    ASSERT_NE(box, nullptr) << "the refusal box with the script's caption";
    EXPECT_EQ(dialogtest::ItemText(box, 0xFFFF), L"Setup is still running.");
    dialogtest::SaveScreenshot(box, L"refusal_box");

    EXPECT_EQ(AskToEndSession(main), 0) << "asked again while the box is shown";
    EXPECT_TRUE(testsupport::WaitUntil([] { return ReadTestValue(L"Reject") == L"nrr 1"; }, 5000));
    // Here the wait is meant to run out: it watches a whole second for a second box, while the
    // first must still be open.
    EXPECT_FALSE(testsupport::WaitUntil([] { return CountDialogs(L"Setup Busy") > 1; }, 1000))
        << "no second box while the first is shown";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(testsupport::WaitUntil([] { return CountDialogs(L"Setup Busy") == 0; }, 3000));
    EXPECT_FALSE(run.Exited());
}

TEST_F(MainWindowGui, AnAllowedEndOfSessionPostsNothingAndShowsNoBox)
{
    WriteMedium(L"ACCEPT");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_NE(main, nullptr);
    // Without this check, the empty texts at the end could also mean that they had never been
    // read.
    ASSERT_EQ(shell::RefusalCaption(), L"Setup Busy") << "the texts were kept";

    EXPECT_EQ(AskToEndSession(main), 1);
    // The second spent watching for a box also gives a wrongly posted event time to store Reject
    // before it is read.
    EXPECT_FALSE(testsupport::WaitUntil([] { return CountDialogs(L"Setup Busy") > 0; }, 1000));
    EXPECT_EQ(ReadTestValue(L"Reject"), L"") << "no REBOOTREJECT_EVENT";
    EXPECT_EQ(shell::bridge::GetVarInt(L"REBOOT"), 0);
    EXPECT_TRUE(shell::RefusalText().empty()) << "the refusal texts are let go";
    EXPECT_TRUE(shell::RefusalCaption().empty());
}

}  // namespace

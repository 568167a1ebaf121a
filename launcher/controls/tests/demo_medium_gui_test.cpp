// The demo medium (generated beside the test program) walked through as a user would: every screen
// builds every control it names, the licence holds Next until it is accepted, and the install
// screen's Next leads on to the printer choice.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include "ctrl_table.h"
#include "launcher_driver.h"
#include "pixel_probe.h"
#include "shell_state.h"
#include "shot.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

std::wstring DemoFolder()
{
    return testsupport::JoinPath(testsupport::ProgramDir(), L"demo_medium");
}

// Gives an empty string when the window has no title or is gone, so a comparison simply fails.
std::wstring Title(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 255);
    return text;
}

bool WaitForTitle(HWND window, const std::wstring& title)
{
    return testsupport::WaitUntil([&] { return Title(window) == title; }, 8000);
}

// Sections of the screen's controls that have no window although their kind makes one.
std::vector<std::wstring> ControlsWithoutWindow(HWND main)
{
    // WM_NULL does nothing, but the call returns only after the window's thread has taken it. A
    // screen being built in one message is therefore finished before the table is read.
    SendMessageW(main, WM_NULL, 0, 0);
    std::vector<std::wstring> missing;
    shell::ForEachCtrl([&](shell::DispCtrlRecord& r) {
        if (shell::FindKindOps(r.kind) && !r.window)
            missing.push_back(r.section);
    });
    return missing;
}

int ControlCount(HWND main)
{
    SendMessageW(main, WM_NULL, 0, 0);
    int count = 0;
    shell::ForEachCtrl([&](shell::DispCtrlRecord&) { ++count; });
    return count;
}

void ClickAt(HWND main, int x, int y)
{
    POINT p{x, y};
    // Hidden and transparent children are passed over first, so the click reaches the control a
    // user would hit. Only if that leaves the main window itself does the plainer search below
    // accept such children.
    HWND target = ChildWindowFromPointEx(main, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!target || target == main)
        target = ChildWindowFromPoint(main, p);
    RECT rect{};
    GetWindowRect(target, &rect);
    // Turns the point into the target's own coordinates: for a control whose corner is at 650,
    // 450, a click at 700, 466 becomes 50, 16.
    POINT origin{rect.left, rect.top};
    ScreenToClient(main, &origin);
    Click(target, x - origin.x, y - origin.y);
}

// Next and Finish stand at the right of the button row, Back beside them.
void PressNext(HWND main) { ClickAt(main, 700, 466); }

// The settled picture comes first, so the check for missing windows runs on a finished screen.
// Comparing with an empty list makes a failure print the sections concerned.
void ShowScreen(HWND main, const wchar_t* name)
{
    SaveShot(SettledPicture(main), std::wstring(L"demo_") + name);
    EXPECT_EQ(ControlsWithoutWindow(main), std::vector<std::wstring>{}) << testing::PrintToString(std::wstring(name));
}

TEST(DemoMedium, EveryScreenBuildsOnTheWayToThePrinter)
{
    LauncherRun run(DemoFolder());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(main, nullptr);
    // An ASSERT, as are the title waits up to the install screen: if a screen does not come, the
    // later clicks would land on the wrong one.
    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Language"));
    ShowScreen(main, L"language");
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Welcome"));
    ShowScreen(main, L"welcome");
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Licence"));
    ShowScreen(main, L"licence");
    // The control's window is a holder; the text is in its first child. The list and the folder
    // field are reached the same way.
    HWND licence = GetWindow(ControlWindow(main, L"LICENCE"), GW_CHILD);
    ASSERT_NE(licence, nullptr);
    EXPECT_GT(GetWindowTextLengthW(licence), 200) << "the licence file is shown";
    PressNext(main);
    // That nothing happens cannot be polled for, so the title gets half a second in which it could
    // have changed.
    Sleep(500);
    EXPECT_EQ(Title(main), L"Brivane Printer Setup - Licence") << "Next waits for the licence to be accepted";
    Click(ControlWindow(main, L"ACCEPT"), 5, 5);
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Options"));
    ShowScreen(main, L"options");
    // Chosen before Next, and the walk then goes through the software list and the folder.
    Click(ControlWindow(main, L"CUSTOM"), 5, 5);
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Software"));
    HWND list = nullptr;
    // The list may appear later than the title, so the lambda looks it up anew on each try and
    // keeps the handle it finds.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (list = GetWindow(ControlWindow(main, L"ITEMS"), GW_CHILD)); }));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 5);
    ShowScreen(main, L"items");
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Folder"));
    ShowScreen(main, L"folder");
    HWND folder = GetWindow(ControlWindow(main, L"FOLDER"), GW_CHILD);
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(folder, text, MAX_PATH);
    EXPECT_STREQ(text, L"C:\\Program Files\\Brivane Demo");
    EXPECT_GE(ControlCount(main), 12);
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Install"));
    ShowScreen(main, L"install");
    PressNext(main);
    EXPECT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Printer"));
}

}  // namespace

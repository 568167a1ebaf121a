// The demo medium (generated beside the test program) walked through as a user would: every screen
// builds every control it names, the licence holds Next until it is accepted, the install screen
// installs under the progress window, and its Next leads on to the printer choice.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include "ctrl_table.h"
#include "launcher_driver.h"
#include "pixel_probe.h"
#include "shot.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

std::wstring DemoFolder()
{
    return testsupport::JoinPath(testsupport::ProgramDir(), L"demo_medium");
}

std::wstring Title(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 255);
    return text;
}

bool WaitForTitle(HWND window, const std::wstring& title)
{
    // Polls for up to 8 seconds, because a screen change finishes some time after the click that
    // starts it.
    return testsupport::WaitUntil([&] { return Title(window) == title; }, 8000);
}

// Sections of the screen's controls that have no window although their kind makes one.
std::vector<std::wstring> ControlsWithoutWindow(HWND main)
{
    // The call returns only once the window's thread has taken the message, so a message that
    // thread was still handling is finished before the table is read.
    SendMessageW(main, WM_NULL, 0, 0);
    std::vector<std::wstring> missing;
    shell::ForEachCtrl([&](controls::DispCtrlRecord& r) {
        // Kinds without an entry in the kind table are passed over, since a missing window is no
        // failure for them.
        if (controls::FindKindOps(r.kind) && !r.window)
            missing.push_back(r.section);
    });
    return missing;
}

int ControlCount(HWND main)
{
    SendMessageW(main, WM_NULL, 0, 0);
    int count = 0;
    shell::ForEachCtrl([&](controls::DispCtrlRecord&) { ++count; });
    return count;
}

void ClickAt(HWND main, int x, int y)
{
    POINT p{x, y};
    // Hidden and transparent children are skipped first so that they cannot take a click meant for
    // the control at the same place; the plain lookup is the fallback when only the main window
    // itself is hit.
    HWND target = ChildWindowFromPointEx(main, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!target || target == main)
        target = ChildWindowFromPoint(main, p);
    RECT rect{};
    GetWindowRect(target, &rect);
    POINT origin{rect.left, rect.top};
    // Both corners must be in the main window's client coordinates before they are subtracted. A
    // target whose corner is at 660,450 gets the point 700,466 as 40,16.
    ScreenToClient(main, &origin);
    Click(target, x - origin.x, y - origin.y);
}

// Next and Finish stand at the right of the button row, Back beside them.
void PressNext(HWND main) { ClickAt(main, 700, 466); }

void ShowScreen(HWND main, const wchar_t* name)
{
    SaveShot(SettledPicture(main), std::wstring(L"demo_") + name);
    // Comparing with an empty list, not a count, makes a failure print the sections that lack a
    // window.
    EXPECT_EQ(ControlsWithoutWindow(main), std::vector<std::wstring>{}) << testing::PrintToString(std::wstring(name));
}

TEST(DemoMedium, EveryScreenBuildsOnTheWayToThePrinter)
{
    LauncherRun run(DemoFolder());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(main, nullptr);
    // PressNext clicks a fixed place whatever screen is up, so the title is awaited before each
    // press; otherwise a click could land on the screen before.
    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Language"));
    ShowScreen(main, L"language");
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Welcome"));
    ShowScreen(main, L"welcome");
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Licence"));
    ShowScreen(main, L"licence");
    // The control's window is a container here; the text is in its first child, as with the list
    // and the folder field further down.
    HWND licence = GetWindow(ControlWindow(main, L"LICENCE"), GW_CHILD);
    ASSERT_NE(licence, nullptr);
    EXPECT_GT(GetWindowTextLengthW(licence), 200) << "the licence file is shown";
    PressNext(main);
    // Nothing signals that a click was ignored, so the test gives a wrong screen change half a
    // second to show in the title.
    Sleep(500);
    EXPECT_EQ(Title(main), L"Brivane Printer Setup - Licence") << "Next waits for the licence to be accepted";
    Click(ControlWindow(main, L"ACCEPT"), 5, 5);
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Options"));
    ShowScreen(main, L"options");
    Click(ControlWindow(main, L"CUSTOM"), 5, 5);
    PressNext(main);

    ASSERT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Software"));
    HWND list = nullptr;
    // The lambda assigns the handle and tests it at once, so list holds the child window when the
    // wait succeeds.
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
    // START_BTN is not clicked in this test, so Next is expected to lead on without an
    // installation.
    PressNext(main);
    EXPECT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Printer"));
}

// The quickest way to a screen: Next on every screen, the licence accepted on the way.
HWND WalkToInstall(LauncherRun& run)
{
    HWND main = run.WaitForVisibleWindow(15000);
    const wchar_t* const titles[] = {L"Language", L"Welcome", L"Licence", L"Options", L"Software", L"Folder"};
    for (const wchar_t* title : titles) {
        // A null window or a title that does not come within its wait ends the walk with null,
        // which the caller checks once.
        if (!main || !WaitForTitle(main, std::wstring(L"Brivane Printer Setup - ") + title))
            return nullptr;
        SettledPicture(main);
        // Only the licence needs a click before Next. CUSTOM on the options screen is left alone,
        // and Software is still expected to follow.
        if (std::wstring(title) == L"Licence")
            Click(ControlWindow(main, L"ACCEPT"), 5, 5);
        PressNext(main);
    }
    return main && WaitForTitle(main, L"Brivane Printer Setup - Install") ? main : nullptr;
}

std::wstring DemoInstall(const wchar_t* product)
{
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof(folder);
    // The size goes in as bytes, not characters. A missing value, one of another type or one too
    // long for the buffer gives an empty string.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Brivane\\KelvorDemo", product, RRF_RT_REG_SZ, nullptr, folder,
                     &size) != ERROR_SUCCESS)
        return std::wstring();
    return folder;
}

HWND WaitForTopWindow(const std::wstring& title, DWORD ms)
{
    HWND found = nullptr;
    // Each poll overwrites found, so it is null after a timeout. FindWindowW compares the whole
    // title, not a part of it.
    testsupport::WaitUntil([&] { return (found = FindWindowW(nullptr, title.c_str())) != nullptr; }, ms);
    return found;
}

int BarPosition(HWND progress)
{
    // A missing bar also reads as 0, so callers wait for positions above 0.
    return static_cast<int>(SendMessageW(GetDlgItem(progress, 1011), PBM_GETPOS, 0, 0));
}

// Install runs the two demo installers under the install-progress window, then the message
// dialog offers the read-me, which the viewer shows.
TEST(DemoMedium, InstallScreenRunsTheInstallersUnderTheProgressWindow)
{
    // Values left by an earlier run would satisfy the DemoInstall checks below, so they are
    // removed before the launcher starts.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Brivane\\KelvorDemo");
    LauncherRun run(DemoFolder());
    HWND main = WalkToInstall(run);
    ASSERT_NE(main, nullptr);
    SettledPicture(main);
    Click(ControlWindow(main, L"START_BTN"), 5, 5);

    HWND progress = WaitForTopWindow(L"Step 1 of 2", 15000);
    ASSERT_NE(progress, nullptr) << "the progress window shows the first step";
    // The window can be found before its bar is set, so the position is polled and not read once.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return BarPosition(progress) == 10; }, 5000))
        << "the first step's position, set just after the window is made";
    EXPECT_FALSE(IsWindowVisible(main)) << "the main window gives way to the progress window";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(GetDlgItem(progress, 1001)); }, 10000))
        << "the running installer can be cancelled";
    SaveShot(testsupport::ScreenCapture::WindowArea(progress), L"demo_install_progress");
    // Position 55 is the sign that the first installer is through; only then is its DRIVER folder
    // read from the registry.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return BarPosition(progress) == 55; }, 15000));
    EXPECT_EQ(DemoInstall(L"DRIVER"), L"C:\\Program Files\\Brivane Demo\\Driver");

    HWND message = WaitForTopWindow(L"Software installed", 20000);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(IsWindow(progress)) << "the progress window is gone before the message";
    EXPECT_EQ(DemoInstall(L"TOOLS"), L"C:\\Program Files\\Brivane Demo\\Tools");
    Sleep(400);  // painted before the picture is taken
    SaveShot(testsupport::ScreenCapture::WindowArea(message), L"demo_install_message");
    // Posted, not sent: a sent click would hold the test until the handler returns, which could be
    // as long as the viewer stays open.
    PostMessageW(message, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(message, 1004)));

    // The viewer is found by its title, which is the full path of the text file.
    const std::wstring readme = DemoFolder() + L"\\res\\message\\English\\readme.txt";
    HWND viewer = WaitForTopWindow(readme, 10000);
    ASSERT_NE(viewer, nullptr) << "Read me opens the viewer";
    wchar_t text[64] = {};
    GetWindowTextW(GetDlgItem(viewer, 1012), text, 64);
    // The buffer takes only the start of the text, which is enough for the 19 characters compared.
    EXPECT_EQ(std::wstring(text).substr(0, 19), L"Brivane demo medium");
    Sleep(400);
    SaveShot(testsupport::ScreenCapture::WindowArea(viewer), L"demo_readme");
    PostMessageW(viewer, WM_CLOSE, 0, 0);

    // The main window was hidden during the installation; it must come back, still on the install
    // screen, once the viewer is closed.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(main); }, 10000));
    EXPECT_TRUE(WaitForTitle(main, L"Brivane Printer Setup - Install"));
    // A failed ASSERT returns before this line, which is why the test also deletes the key at its
    // start.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Brivane\\KelvorDemo");
}

}  // namespace

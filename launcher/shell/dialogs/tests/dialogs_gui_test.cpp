// The launcher dialogs as windows: texts, button order and default button in both reading
// directions, Enter and Escape, results, the web-page button and the timed and wait dialogs.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "choice_dialogs.h"
#include "dialog_harness.h"
#include "dialog_ids.h"
#include "folder_browser.h"
#include "message_dialog.h"
#include "readme_viewer.h"
#include "test_support.h"
#include "wait_dialog.h"
#include "wine_prefix.h"

using namespace dialogtest;

namespace {

// Drives the launcher's dialogs the way a user would and checks what they show and return. Each
// test fills the harness tables first, because the interface thread reads them while a dialog is
// being built, then hands the opening call to Run. A modal dialog keeps that call running, so the
// test thread finds the window, reads its controls, sends keys or clicks, and takes the result
// from the future once the dialog has ended. Timed and wait dialogs return from their opening call
// at once, so there the window itself is watched.
constexpr DWORD kResultMs = 5000;

// Bounded wait, so a dialog that fails to end costs a failed assertion after five seconds. Call it
// before get(), which would otherwise block for as long as the dialog stays open.
bool Ready(std::future<int>& result)
{
    return result.wait_for(std::chrono::milliseconds(kResultMs)) == std::future_status::ready;
}

// ---------------------------------------------------------------- message dialog

struct DirectionCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique within the suite.
    const char* name;
    bool rtl;
};

class MessageDialog : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(MessageDialog, ScriptTextsButtonOrderAndKeys)
{
    DialogHarness h;
    h.variables[L"RTLREADING"] = GetParam().rtl ? L"1" : L"0";
    h.variables[L"PRODUCT"] = L"Demo Printer";
    // The call is modal: the future stays unready for as long as the dialog is up, which the
    // timeout checks below rely on.
    auto result = h.Run([] {
        return shell::ShowMessageDialog({L"Install %PRODUCT% now?", L"Setup question", L"Install", L"Later"});
    });
    HWND dialog = WaitForDialog(L"Setup question");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, std::wstring(L"message_dialog_") + (GetParam().rtl ? L"rtl" : L"ltr"));
    EXPECT_EQ(L"Install Demo Printer now?", ItemText(dialog, IDC_MESSAGE_TEXT));
    EXPECT_EQ(L"Install", ItemText(dialog, IDC_MESSAGE_BUTTON1));
    EXPECT_EQ(L"Later", ItemText(dialog, IDC_MESSAGE_BUTTON2));
    EXPECT_TRUE(IsDefaultButton(dialog, IDC_MESSAGE_BUTTON1));
    // Compared in screen coordinates, so the result is the order the user sees. For the
    // right-to-left case firstIsLeft must be false, which equals !rtl.
    const bool firstIsLeft = ItemRect(dialog, IDC_MESSAGE_BUTTON1).left < ItemRect(dialog, IDC_MESSAGE_BUTTON2).left;
    EXPECT_EQ(!GetParam().rtl, firstIsLeft) << "right to left puts the first button on the right";
    EXPECT_EQ(GetParam().rtl, (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0);
    EXPECT_EQ(1, AskCancelAutoPlay(dialog)) << "AutoPlay is refused while the dialog shows";

    PressKey(h.threadId(), VK_ESCAPE);
    // A timeout is the passing outcome here: the modal call is still running half a second after
    // the key was posted.
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(500)))
        << "Escape does not end the message dialog";
    // Posts the command that a click on the title bar's close box produces.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(300)))
        << "system commands other than minimise and the menu are swallowed";
    // Enter reaches the default button, which was checked above to be the first one, so the result
    // is IDOK.
    PressKey(h.threadId(), VK_RETURN);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(IDOK, result.get());
}

INSTANTIATE_TEST_SUITE_P(Directions, MessageDialog,
                         ::testing::Values(DirectionCase{"LeftToRight", false}, DirectionCase{"RightToLeft", true}),
                         [](const ::testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST(MessageDialogResult, SecondButtonCancels)
{
    DialogHarness h;
    auto result = h.Run([] { return shell::ShowMessageDialog({L"Text", L"Cancel me", L"Yes", L"No"}); });
    HWND dialog = WaitForDialog(L"Cancel me");
    ASSERT_TRUE(dialog);
    ClickButton(dialog, IDC_MESSAGE_BUTTON2);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(IDCANCEL, result.get());
}

TEST(MessageDialogResult, TwoTextsLeaveTheButtonsEmpty)
{
    DialogHarness h;
    // Only text and caption are given. The buttons stay blank but must still work, so the first
    // one still ends the dialog with IDOK.
    auto result = h.Run([] { return shell::ShowMessageDialog({L"Only text", L"Two strings"}); });
    HWND dialog = WaitForDialog(L"Two strings");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(L"", ItemText(dialog, IDC_MESSAGE_BUTTON1));
    EXPECT_EQ(L"", ItemText(dialog, IDC_MESSAGE_BUTTON2));
    ClickButton(dialog, IDC_MESSAGE_BUTTON1);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(IDOK, result.get());
}

// ---------------------------------------------------------------- timed notice

TEST(TimedNotice, ShowsItsTextUntilTheTimeIsUp)
{
    DialogHarness h;
    h.variables[L"RTLREADING"] = L"1";
    // The notice is modeless: the call returns 1 straight away while the window stays up for 1500
    // ms. The steps up to the IsWindow check have to fit into that time.
    auto opened = h.Run([] { return shell::ShowTimedNotice({L"Please wait a moment", L"Notice"}, 1500); });
    ASSERT_TRUE(Ready(opened));
    EXPECT_EQ(1, opened.get());
    HWND notice = WaitForDialog(L"Notice");
    ASSERT_TRUE(notice);
    SaveScreenshot(notice, L"timed_notice_rtl");
    EXPECT_EQ(L"Please wait a moment", ItemText(notice, IDC_NOTICE_TEXT));
    EXPECT_NE(0, GetWindowLongW(notice, GWL_EXSTYLE) & WS_EX_RTLREADING);
    EXPECT_EQ(1, AskCancelAutoPlay(notice));
    // Asked for while the first notice is still up, so it must be turned down with 0 and leave the
    // first one alone.
    auto second = h.Run([] { return shell::ShowTimedNotice({L"Another", L"Second"}, 1000); });
    ASSERT_TRUE(Ready(second));
    EXPECT_EQ(0, second.get()) << "one notice at a time";
    PressKey(h.threadId(), VK_ESCAPE);
    PressKey(h.threadId(), VK_RETURN);
    // Gives the interface thread time to handle both keys. Without the pause the window would
    // still exist simply because nothing had been processed yet.
    Sleep(300);
    EXPECT_TRUE(IsWindow(notice)) << "keys do not end the notice; only its time does";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(notice); }, 5000));
    // The main window must have been told exactly once, so the refused second notice may not add
    // an expiry of its own.
    EXPECT_EQ(1, h.noticeExpired);
    // Asks on the interface thread whether the notice's handle was cleared. Run carries only an
    // int, so a null handle is turned into 1.
    auto after = h.Run([] { return shell::TimedNoticeWindow() == nullptr ? 1 : 0; });
    ASSERT_TRUE(Ready(after));
    EXPECT_EQ(1, after.get());
}

// ---------------------------------------------------------------- read-me viewer

TEST(ReadmeViewer, ShowsABigEndianFileAndClosesWithOk)
{
    DialogHarness h;
    testsupport::TempDir dir(L"kvreadme");
    // UTF-16 with the high byte first: the mark FE FF, then nine characters of two bytes each, 2 +
    // 18 + 2 = 22 in total with the last pair 30 42 read as U+3042. The length must be given,
    // because the zero bytes would otherwise end the string early.
    const std::string bytes("\xFE\xFF\0R\0e\0a\0d\0 \0m\0e\0\r\0\n\x30\x42", 22);
    testsupport::WriteBytes(dir.file(L"readme.txt"), bytes.data(), bytes.size());
    h.variables[L"DOCS"] = dir.path();
    auto result = h.Run([] { return shell::OpenReadmeDialog(L"%DOCS%\\readme.txt"); });
    HWND viewer = WaitForDialog(dir.file(L"readme.txt"));
    ASSERT_TRUE(viewer) << "the caption is the expanded path";
    EXPECT_EQ(L"Read me\r\n\x3042", ItemText(viewer, IDC_README_EDIT));
    EXPECT_EQ(1, AskCancelAutoPlay(viewer));
    // Starts at 1 so that a query which fills in nothing cannot pass for a caret at position 0.
    DWORD start = 1, end = 1;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        SendMessageW(GetDlgItem(viewer, IDC_README_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return start == 0 && end == 0;
    }, 2000)) << "caret at the start, nothing selected: " << start << "-" << end;
    SaveScreenshot(viewer, L"readme_viewer");
    RECT client, edit;
    GetClientRect(viewer, &client);
    // Client rectangles start at 0, so right is the width. The edit's client area leaves out its
    // vertical scroll bar, hence the allowance for one scroll bar plus 4 pixels of border.
    GetClientRect(GetDlgItem(viewer, IDC_README_EDIT), &edit);
    EXPECT_GE(edit.right, client.right - GetSystemMetrics(SM_CXVSCROLL) - 4) << "the text fills the viewer";
    // Sends the command an OK button would send, without needing the button's window.
    PostMessageW(viewer, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(IDOK, result.get());
}

TEST(ReadmeViewer, RightToLeftUsesItsOwnEditAndTitleBarCloses)
{
    DialogHarness h;
    h.variables[L"RTLREADING"] = L"1";
    testsupport::TempDir dir(L"kvreadme");
    testsupport::WriteBytes(dir.file(L"r.txt"), "plain text", 10);
    auto result = h.Run([&] { return shell::OpenReadmeDialog(dir.file(L"r.txt")); });
    HWND viewer = WaitForDialog(dir.file(L"r.txt"));
    ASSERT_TRUE(viewer);
    SaveScreenshot(viewer, L"readme_viewer_rtl");
    EXPECT_EQ(L"plain text", ItemText(viewer, IDC_README_EDIT_RTL));
    // The two reading directions use different control ids, and only one of the edits exists in a
    // given viewer.
    EXPECT_EQ(nullptr, GetDlgItem(viewer, IDC_README_EDIT));
    // The message dialog swallows this same command; the viewer must end on it, and with IDOK just
    // as for its button.
    PostMessageW(viewer, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(IDOK, result.get());
}

// In both cases the call has to return by itself. If a viewer opened after all, it would stay
// modal and the wait in Ready would run out.
TEST(ReadmeViewer, FileThatCannotBeShownGivesZero)
{
    DialogHarness h;
    testsupport::TempDir dir(L"kvreadme");
    testsupport::WriteBytes(dir.file(L"empty.txt"), "", 0);
    auto missing = h.Run([&] { return shell::OpenReadmeDialog(dir.file(L"missing.txt")); });
    ASSERT_TRUE(Ready(missing));
    EXPECT_EQ(0, missing.get());
    auto empty = h.Run([&] { return shell::OpenReadmeDialog(dir.file(L"empty.txt")); });
    ASSERT_TRUE(Ready(empty));
    EXPECT_EQ(0, empty.get());
}

// ---------------------------------------------------------------- three- and two-button dialogs

void SetChoiceTexts(DialogHarness& h, const std::wstring& prefix)
{
    // The prefix picks which dialog reads these texts, while OSERRORURL has no prefix and serves
    // both dialogs.
    h.variables[prefix + L"TITLE"] = L"Unsupported system";
    h.variables[prefix + L"MSG"] = L"This system is not supported by the driver.";
    h.variables[prefix + L"BTN1"] = L"First";
    h.variables[prefix + L"BTN2"] = L"Second";
    h.variables[prefix + L"BTN3"] = L"Open the support page";
    h.variables[L"OSERRORURL"] = L"https://support.example/os";
}

// One dialog in one reading direction; twin chooses the two-button dialog, otherwise the
// three-button one is opened.
struct ChoiceCase {
    const char* name;
    bool twin;
    bool rtl;
};

class ChoiceDialog : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceDialog, TextsFocusDefaultAndTheWebButton)
{
    const ChoiceCase& c = GetParam();
    DialogHarness h;
    SetChoiceTexts(h, c.twin ? L"TWINBTNDLG_" : L"TRIBTNDLG_");
    h.variables[L"RTLREADING"] = c.rtl ? L"1" : L"0";
    auto result = h.Run([&] { return c.twin ? shell::OpenTwinBtnDialog() : shell::OpenTriBtnDialog(); });
    HWND dialog = WaitForDialog(L"Unsupported system");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, std::wstring(c.twin ? L"twin" : L"tri") + (c.rtl ? L"_button_rtl" : L"_button_ltr"));
    const int text = c.twin ? IDC_TWIN_TEXT : IDC_TRI_TEXT;
    const int web = c.twin ? IDC_TWIN_WEB : IDC_TRI_WEB;
    // The control that has the focus is not the default button. Enter and Space therefore act on
    // different buttons, and a change to either setting must keep them apart.
    const int focus = c.twin ? IDC_TWIN_CANCEL : IDC_TRI_BUTTON1;
    EXPECT_EQ(L"This system is not supported by the driver.", ItemText(dialog, text));
    EXPECT_EQ(1, AskCancelAutoPlay(dialog));
    // The texts are assigned differently: in the two-button dialog the web-page button takes the
    // first text, in the three-button dialog it takes the third.
    if (c.twin) {
        EXPECT_EQ(L"First", ItemText(dialog, IDC_TWIN_WEB));
        EXPECT_EQ(L"Second", ItemText(dialog, IDC_TWIN_CANCEL));
    } else {
        EXPECT_EQ(L"First", ItemText(dialog, IDC_TRI_BUTTON1));
        EXPECT_EQ(L"Second", ItemText(dialog, IDC_TRI_BUTTON2));
        EXPECT_EQ(L"Open the support page", ItemText(dialog, IDC_TRI_WEB));
        // The second button stands to the left of the first in both reading directions, since this
        // line runs for the left-to-right and the right-to-left case alike.
        EXPECT_LT(ItemRect(dialog, IDC_TRI_BUTTON2).left, ItemRect(dialog, IDC_TRI_BUTTON1).left);
    }
    EXPECT_TRUE(IsDefaultButton(dialog, web));
    const RECT webRect = ItemRect(dialog, web);
    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    // Integer arithmetic: in a dialog 300 pixels wide the button must be wider than 200 for right
    // to left, and at most 200 for left to right.
    EXPECT_EQ(c.rtl, webRect.right - webRect.left > (dialogRect.right - dialogRect.left) * 2 / 3)
        << "the right-to-left twin has the wider web-page button";
    GUITHREADINFO info{sizeof(info)};
    // The focus belongs to the interface thread, so GetFocus on the test thread would not see it.
    // It is polled because the window can be found before the focus has been set.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return GetGUIThreadInfo(h.threadId(), &info) && info.hwndFocus == GetDlgItem(dialog, focus);
    }, 2000));
    ClickButton(dialog, web);
    // The click is handled on the other thread, so the recorded page may appear a little later.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return h.opened.size() == 1; }, 2000));
    EXPECT_EQ(L"https://support.example/os", h.opened[0]);
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(300)))
        << "the web-page button leaves the dialog open";
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ready(result));
    // IDOK is also 1, so both dialogs return the same number when closed; the three-button one
    // shares it with its first button.
    EXPECT_EQ(c.twin ? IDOK : 1, result.get()) << "closing the dialog";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ChoiceDialog,
                         ::testing::Values(ChoiceCase{"Tri", false, false}, ChoiceCase{"TriRtl", false, true},
                                           ChoiceCase{"Twin", true, false}, ChoiceCase{"TwinRtl", true, true}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// A control of one of the two dialogs and the value the dialog must return when it is clicked.
struct ButtonCase {
    bool twin;
    int control;
    int result;
};

class ChoiceButtons : public ::testing::TestWithParam<ButtonCase> {};

// The three-button dialog returns the number of the button, 1 or 2. The two-button dialog returns
// IDCANCEL for its second button. The web-page buttons are absent from the cases because they do
// not end a dialog.
TEST_P(ChoiceButtons, EndTheDialogWithTheirResult)
{
    DialogHarness h;
    SetChoiceTexts(h, GetParam().twin ? L"TWINBTNDLG_" : L"TRIBTNDLG_");
    auto result = h.Run([&] { return GetParam().twin ? shell::OpenTwinBtnDialog() : shell::OpenTriBtnDialog(); });
    HWND dialog = WaitForDialog(L"Unsupported system");
    ASSERT_TRUE(dialog);
    ClickButton(dialog, GetParam().control);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(GetParam().result, result.get());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ChoiceButtons,
                         ::testing::Values(ButtonCase{false, IDC_TRI_BUTTON1, 1}, ButtonCase{false, IDC_TRI_BUTTON2, 2},
                                           ButtonCase{true, IDC_TWIN_CANCEL, IDCANCEL}));

// Enter goes to the default button (the web page), which leaves the dialog open; Space acts on
// the focused first button; Escape does nothing.
TEST(ChoiceDialogKeys, EnterOpensThePageSpacePressesTheFocusedButton)
{
    DialogHarness h;
    SetChoiceTexts(h, L"TRIBTNDLG_");
    auto result = h.Run([] { return shell::OpenTriBtnDialog(); });
    HWND dialog = WaitForDialog(L"Unsupported system");
    ASSERT_TRUE(dialog);
    GUITHREADINFO info{sizeof(info)};
    // Keys are posted to whichever window has the focus, so sending them before the first button
    // has it would test something else.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return GetGUIThreadInfo(h.threadId(), &info) && info.hwndFocus == GetDlgItem(dialog, IDC_TRI_BUTTON1);
    }, 2000));
    PressKey(h.threadId(), VK_ESCAPE);
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(500)));
    PressKey(h.threadId(), VK_RETURN);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return h.opened.size() == 1; }, 2000));
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(300)));
    // Enter left the focus where it was, so Space still presses the first button and the result is
    // 1.
    PressKey(h.threadId(), VK_SPACE);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(1, result.get());
}

// An address, whether the exec-pipe server is present, and how many openings through the shell and
// through the pipe must be recorded, followed by the return value.
struct WebCase {
    const wchar_t* url;
    bool pipe;
    int opened;
    int piped;
    int result;
};

class WebButton : public ::testing::TestWithParam<WebCase> {};

TEST_P(WebButton, OpensOnlyWebAddressesPipeFirst)
{
    const WebCase& c = GetParam();
    DialogHarness h;
    h.pipePresent = c.pipe;
    h.variables[L"OSERRORURL"] = c.url;
    // No dialog is involved, so the call finishes by itself; the main window is only passed in.
    auto result = h.Run([&] { return shell::OpenWebBtn(h.mainWindow()); });
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(c.result, result.get()) << c.url;
    EXPECT_EQ(static_cast<size_t>(c.opened), h.opened.size()) << c.url;
    EXPECT_EQ(static_cast<size_t>(c.piped), h.piped.size()) << c.url;
    // Stops here when nothing was logged, because indexing an empty vector below would be
    // undefined.
    ASSERT_FALSE(h.log.empty());
    // The address is logged for the refused cases too, so the log entry does not show that a page
    // was opened.
    EXPECT_EQ(std::wstring(L"OpenWebBtn URL=") + c.url, h.log[0]);
}

// A web address goes to the shell without the pipe and only to the pipe when it is present. A
// program path and a file address are refused, the latter even with the pipe there. In the last
// case the variable's value is a reference to itself, which never becomes a web address.
INSTANTIATE_TEST_SUITE_P(Addresses, WebButton,
                         ::testing::Values(WebCase{L"http://example.com/a", false, 1, 0, 1},
                                           WebCase{L"https://example.com/a", true, 0, 1, 1},
                                           WebCase{L"C:\\Windows\\system32\\calc.exe", false, 0, 0, 0},
                                           WebCase{L"file:///C:/x.exe", true, 0, 0, 0},
                                           WebCase{L"%OSERRORURL%", false, 0, 0, 0}));

// ---------------------------------------------------------------- wait dialog

struct WaitCase {
    // Selects the pair of messages used for caption and text.
    int mode;
    const wchar_t* caption;
    const wchar_t* text;
};

class WaitDialog : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitDialog, ModeTextsAndOnlyTheScriptClosesIt)
{
    const WaitCase& c = GetParam();
    DialogHarness h;
    h.variables[L"PRODUCT"] = L"Demo Printer";
    // Each mode reads one pair, caption first: mode 0 uses KVM1901 and KVM1902, mode 1 KVM2583 and
    // KVM2584, mode 2 KVM1021 and KVM1022, mode 3 KVM2261 and KVM2262.
    h.messages = {{L"KVM1901", L"Preparing"}, {L"KVM1902", L"Reading %PRODUCT% data"},
                  {L"KVM2583", L"Checking"}, {L"KVM2584", L"Looking for updates"},
                  {L"KVM1021", L"Searching"}, {L"KVM1022", L"Searching the network"},
                  {L"KVM2261", L"Installing"}, {L"KVM2262", L"Installing %PRODUCT%"}};
    // Returns while the dialog stays open, so the interface thread is free for the further calls
    // below.
    auto opened = h.Run([&] { return shell::OpenWaitDialog(c.mode) ? 1 : 0; });
    ASSERT_TRUE(Ready(opened));
    ASSERT_EQ(1, opened.get());
    HWND dialog = WaitForDialog(c.caption);
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, L"wait_dialog_mode" + std::to_wstring(c.mode));
    EXPECT_EQ(c.text, ItemText(dialog, IDC_WAIT_TEXT));
    EXPECT_EQ(1, AskCancelAutoPlay(dialog));
    // Only one wait dialog may exist; a second request returns false while the first is up,
    // whatever mode the first was opened in.
    auto second = h.Run([] { return shell::OpenWaitDialog(0) ? 1 : 0; });
    ASSERT_TRUE(Ready(second));
    EXPECT_EQ(0, second.get());
    // Neither a close request nor Escape may remove the dialog; the pause lets both be handled
    // before the window is checked.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    PressKey(h.threadId(), VK_ESCAPE);
    Sleep(300);
    EXPECT_TRUE(IsWindow(dialog));
    // Runs on the interface thread because Windows lets only the thread that created a window
    // destroy it. The handle is read in the same piece of work, so it must be cleared by the time
    // CloseWaitDialog returns.
    auto closed = h.Run([] {
        shell::CloseWaitDialog();
        return shell::WaitDialogWindow() == nullptr ? 1 : 0;
    });
    ASSERT_TRUE(Ready(closed));
    EXPECT_EQ(1, closed.get());
    EXPECT_FALSE(IsWindow(dialog));
}

// Mode 0 shows %PRODUCT% literally, while mode 3 replaces it with the product name. The difference
// is expected behaviour that these cases pin down.
INSTANTIATE_TEST_SUITE_P(Modes, WaitDialog,
                         ::testing::Values(WaitCase{0, L"Preparing", L"Reading %PRODUCT% data"},
                                           WaitCase{1, L"Checking", L"Looking for updates"},
                                           WaitCase{2, L"Searching", L"Searching the network"},
                                           WaitCase{3, L"Installing", L"Installing Demo Printer"}));

TEST(WaitDialogPlace, RaisedAboveTheCentre)
{
    DialogHarness h;
    h.messages = {{L"KVM1901", L"Preparing"}, {L"KVM1902", L"Reading"}};
    auto opened = h.Run([] { return shell::OpenWaitDialog(0) ? 1 : 0; });
    ASSERT_TRUE(Ready(opened));
    HWND dialog = WaitForDialog(L"Preparing");
    ASSERT_TRUE(dialog);
    RECT rect, screen;
    GetWindowRect(dialog, &rect);
    GetClientRect(GetDesktopWindow(), &screen);
    // With a screen 1080 high and a dialog 120 high, the centred top is (1080 - 120) / 2 = 480.
    // The dialog is expected 200 higher, at 280, and anything from 240 to 320 passes.
    const int centredTop = (screen.bottom - (rect.bottom - rect.top)) / 2;
    EXPECT_NEAR(centredTop - 200, rect.top, 40);
    // Waits for the close to finish so that no wait dialog is left when the harness is destroyed.
    h.Run([] {
        shell::CloseWaitDialog();
        return 0;
    }).wait();
}

// ---------------------------------------------------------------- folder browser

HWND WaitForOwnedDialog(HWND owner)
{
    // The browser is looked up by owner because its caption is not known here. The walk covers
    // top-level windows of the standard dialog class and skips hidden ones; the result stays null
    // if none turns up within five seconds.
    HWND found = nullptr;
    testsupport::WaitUntil([&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w && !found;
             w = FindWindowExW(nullptr, w, L"#32770", nullptr))
            if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w))
                found = w;
        return found != nullptr;
    }, 5000);
    return found;
}

// The browser shows the selected path as its status text once the selection is made.
bool ShowsStatus(HWND browser, const std::wstring& path)
{
    struct Search {
        std::wstring path;
        bool found = false;
    } search{path};
    // The search record lives on this stack frame, which is fine because EnumChildWindows returns
    // only after its last callback.
    EnumChildWindows(
        browser,
        [](HWND child, LPARAM lParam) __attribute__((stdcall)) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t text[MAX_PATH] = {};
            // Reads the stored text without sending a message, so a browser busy filling its tree
            // cannot block the test thread.
            InternalGetWindowText(child, text, MAX_PATH);
            if (s->path == text)
                s->found = true;
            // Returning FALSE ends the enumeration at the first match.
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct BrowseCase {
    const char* name;
    const wchar_t* preselect;  // below the scratch folder
    const wchar_t* chosen;     // below the scratch folder
};

class FolderBrowser : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(FolderBrowser, PreselectedFolderIsChosenWithOk)
{
    DialogHarness h;
    h.messages[L"KVM1501"] = L"Choose the installation folder";
    testsupport::TempDir dir(L"kvbrowse");
    // Only this folder is created; the deeper levels named by the second case stay missing on
    // purpose.
    CreateDirectoryW(dir.file(L"target").c_str(), nullptr);
    const std::wstring preselect = dir.file(GetParam().preselect);
    auto result = h.Run([&] {
        // Run can return only an int, so the chosen path travels in the opened list. It is read
        // only after the future is ready, when the interface thread has finished writing.
        h.opened.push_back(shell::SelectInstallFolder(h.mainWindow(), preselect));
        return 0;
    });
    HWND browser = WaitForOwnedDialog(h.mainWindow());
    ASSERT_TRUE(browser);
    // Filling the tree can keep the browser busy for seconds (it looks at every drive).
    bool shown = testsupport::WaitUntil([&] { return ShowsStatus(browser, dir.file(GetParam().chosen)); }, 20000);
    SaveScreenshot(browser, L"folder_browser");
    // Asserted after the screenshot, so a picture exists even when the selection was never shown.
    ASSERT_TRUE(shown);
    ClickButton(browser, IDOK);
    ASSERT_TRUE(Ready(result));
    ASSERT_EQ(1u, h.opened.size());
    EXPECT_EQ(dir.file(GetParam().chosen), h.opened[0]);
}

// For target\new\deeper the browser must fall back to target, the nearest level that exists.
INSTANTIATE_TEST_SUITE_P(Folders, FolderBrowser,
                         ::testing::Values(BrowseCase{"Existing", L"target", L"target"},
                                           BrowseCase{"MissingBelowExisting", L"target\\new\\deeper", L"target"}),
                         [](const ::testing::TestParamInfo<BrowseCase>& info) { return std::string(info.param.name); });

TEST(FolderBrowserRefusal, RemovableDriveIsReportedAndNothingChosen)
{
    testsupport::TestDrive drive(DRIVE_REMOVABLE, L"STICK");
    ASSERT_TRUE(drive.ready());
    const std::wstring folder = drive.root() + L"target";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    DialogHarness h;
    h.messages = {{L"KVM1501", L"Choose"}, {L"KVE6", L"This folder cannot be used."}, {L"KVM0101", L"Setup error"}};
    auto result = h.Run([&] {
        h.opened.push_back(shell::SelectInstallFolder(h.mainWindow(), folder));
        return 0;
    });
    HWND browser = WaitForOwnedDialog(h.mainWindow());
    ASSERT_TRUE(browser);
    // The browser itself accepts and shows the folder on the removable drive; the refusal comes
    // only after OK.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ShowsStatus(browser, folder); }, 20000));
    ClickButton(browser, IDOK);
    HWND error = WaitForDialog(L"Setup error");
    ASSERT_TRUE(error);
    SaveScreenshot(error, L"folder_refused");
    EXPECT_EQ(L"This folder cannot be used.", ItemText(error, 0xFFFF));
    // Dismissing the error must also end the selection, with an empty path as the result and no
    // second round of browsing.
    PostMessageW(error, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Ready(result));
    ASSERT_EQ(1u, h.opened.size());
    EXPECT_EQ(L"", h.opened[0]);
}

}  // namespace

// The launcher's dialogs and child windows as a script asks for them: the engine's actions, the
// main window's answers, the windows themselves, and the medium watch, all in the running
// launcher under the test display.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>
#include <shlobj.h>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "dialog_harness.h"
#include "dialog_ids.h"
#include "engine_protocol.h"
#include "exec_pipe.h"
#include "exec_pipe_server.h"
#include "install_progress.h"
#include "launcher_driver.h"
#include "machine_table.h"
#include "medium_fixture.h"
#include "test_support.h"
#include "wine_prefix.h"

using namespace shelltest;
using dialogtest::ItemText;
using dialogtest::SaveScreenshot;
using dialogtest::Text;
using dialogtest::WaitForDialog;

namespace {


// Each test here writes a small setup medium to a folder, runs the launcher from it in the test
// process, and then acts as the user or the system: it clicks one of two buttons or sends a window
// message. The scripts report back by writing variables such as %LPARAM% or %EXITCODE% to values
// under SOFTWARE\KelvorShellTests, which the tests poll for. Those values outlive a launcher run,
// so the fixture clears them before and after each test. Anything the launcher reads at start,
// such as files or replaced system calls, has to be in place before LauncherRun is made.
constexpr wchar_t kMessages[] = LR"([STRING]
CHARSET=1
FONTNAME=Tahoma
KVM0101=Setup error
KVM1501=Choose the installation folder
KVE6=This folder cannot take the installation.
KVE10=The folder name is too long.
KVM2261=Installing
KVM2262=Installing %PRODUCT% - please wait.
)";

// These are the value names the scripts in this file write. A value left by an earlier test could
// satisfy a wait before the new script has run, so a script that reports under a new name needs
// that name added here.
struct ShellValues {
    void Clear()
    {
        for (const wchar_t* name : {L"Answer", L"Code", L"Folder", L"Ready"})
            DeleteTestValue(name);
    }
};

class DialogRequests : public ::testing::Test {
protected:
    void SetUp() override { values_.Clear(); }
    void TearDown() override { values_.Clear(); }

    // The launcher INI: INITIALIZE sets the variables, GO and MORE run the sections given.
    void WriteMedium(const std::wstring& initialize, const std::wstring& onGo, const std::wstring& onMore = L"",
                     const std::wstring& sections = L"")
    {
        // medium_ is read at the time of the call, so a derived fixture can point it at another
        // folder first, as MediumWatch does.
        WriteSkins(medium_);
        // This call makes the missing parent folders as well, which CreateDirectoryW would not do.
        SHCreateDirectoryExW(nullptr, MediumFile(L"res\\message\\English").c_str(), nullptr);
        testsupport::WriteUtf16Ini(MediumFile(L"res\\message\\English\\message.ini"), kMessages);
        // The two events named here are the keys that [FIRST] maps to ON_GO and ON_MORE below, so
        // both spellings must agree.
        testsupport::WriteUtf16Ini(MediumFile(L"screen.ini"), ButtonScreen(L"Dialog Requests", {{L"BTN_GO", L"GO_EVENT"}, {L"BTN_MORE", L"MORE_EVENT"}}));
        // The first three arguments are pasted into sections that already have a header, so they
        // must be bare lines: "MESSAGE=M\nLET=KEEP" becomes the body of [ON_GO]. Only the last
        // argument brings its own section headers. The lines given for initialization follow
        // LET=INIT_VARS, so %PRODUCT% is already set when they run.
        testsupport::WriteUtf16Ini(
            MediumFile(L"Kelvor4.ini"),
            L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nFIRST=\n[FIRST]\nINITIALIZE=ON_INIT\nSCREEN=%SRC%\\screen.ini\n"
            L"GO_EVENT=ON_GO\nMORE_EVENT=ON_MORE\nBEGIN=ON_BEGIN\n[ON_BEGIN]\nLET=READY\n"
            L"[READY]\n@SOFTWARE\\KelvorShellTests;Ready@=1\n[ON_INIT]\nLET=INIT_VARS\n" +
                initialize + L"\n[INIT_VARS]\n%PRODUCT%=Demo Printer\n[ON_GO]\n" + onGo + L"\n[ON_MORE]\n" + onMore +
                L"\n" + sections);
    }
    // Returns null only when no window shows within 15 seconds, which callers must check. The two
    // waits after it are not reported: if they time out, the test goes on and fails at its own
    // checks.
    HWND Start(LauncherRun& run)
    {
        HWND window = run.WaitForVisibleWindow(15000);
        if (window) {
            // A window can be visible before its buttons are drawn. Seeing the colour of an idle
            // button at this point shows that the skin has been painted.
            WaitForPixel(window, 20, 64, kButtonOff, 5000);
            // [READY] writes this value from the BEGIN event, so a click made after it does not
            // race the opening script.
            WaitForTestValue(L"Ready", 5000);
        }
        return window;
    }
    // A click as the user makes it: the main window becomes the active window first (posted mouse
    // messages alone would skip the activation that real input brings).
    void Press(HWND main, const wchar_t* button)
    {
        // The activation may complete after SetForegroundWindow has returned, hence the wait. When
        // the main window is already in front there is nothing to change and the click goes out at
        // once.
        if (GetForegroundWindow() != main) {
            SetForegroundWindow(main);
            testsupport::WaitUntil([&] { return GetForegroundWindow() == main; }, 2000);
        }
        Click(ControlWindow(main, button), 5, 5);
    }

    std::wstring MediumFile(const wchar_t* name) const { return testsupport::JoinPath(medium_, name); }

    ShellValues values_;
    // Must stay above medium_, whose initializer reads the path: members are initialized in the
    // order they are declared.
    testsupport::TempDir dir_{L"kvdlgreq"};
    std::wstring medium_ = dir_.path();  // the folder WriteMedium writes the launcher's medium to
    // Holds replacements for system calls for the length of one test. The LauncherRun is a local
    // of the test body, so it is gone before this member is destroyed.
    MachineSeam::Override machine_;
};

// ---------------------------------------------------------------- message dialog and notice

class MessageThroughScript : public DialogRequests, public ::testing::WithParamInterface<bool> {};

// [ON_GO] shows the message and then runs [KEEP], which stores %LPARAM%. The answer therefore
// reaches the test only after the dialog has been closed by a button.
TEST_P(MessageThroughScript, ScriptTextsAndTheAnswerInLparam)
{
    const bool rtl = GetParam();
    // The right-to-left run adds LET=RTL to the initialization, so %RTLREADING% is set before the
    // button can be clicked. The left-to-right run leaves the variable unset.
    WriteMedium(rtl ? L"LET=RTL" : L"", L"MESSAGE=M\nLET=KEEP", L"",
                L"[RTL]\n%RTLREADING%=1\n[M]\nTEXT=Install %PRODUCT% now?\nCAPTION=Question\nBUTTON1=Install\n"
                L"BUTTON2=Later\n[KEEP]\n@SOFTWARE\\KelvorShellTests;Answer@=%LPARAM%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND dialog = WaitForDialog(L"Question");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, std::wstring(L"launcher_message_") + (rtl ? L"rtl" : L"ltr"));
    EXPECT_EQ(main, GetWindow(dialog, GW_OWNER));
    EXPECT_EQ(run.threadId(), GetWindowThreadProcessId(dialog, nullptr)) << "the interface thread shows it";
    EXPECT_EQ(L"Install Demo Printer now?", ItemText(dialog, IDC_MESSAGE_TEXT));
    EXPECT_EQ(L"Install", ItemText(dialog, IDC_MESSAGE_BUTTON1));
    EXPECT_EQ(L"Later", ItemText(dialog, IDC_MESSAGE_BUTTON2));
    RECT first, second;
    GetWindowRect(GetDlgItem(dialog, IDC_MESSAGE_BUTTON1), &first);
    GetWindowRect(GetDlgItem(dialog, IDC_MESSAGE_BUTTON2), &second);
    // Left to right, button 1 stands left of button 2. With right-to-left reading the order is
    // mirrored, so the same comparison must come out false.
    EXPECT_EQ(!rtl, first.left < second.left);
    dialogtest::ClickButton(dialog, IDC_MESSAGE_BUTTON2);
    EXPECT_EQ(L"2", WaitForTestValue(L"Answer", 5000));
}

INSTANTIATE_TEST_SUITE_P(Directions, MessageThroughScript, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RightToLeft" : "LeftToRight");
                         });

// The notice has no button and a time of 1500 ms. Two things are checked: the script moves on to
// [KEEP] and stores 0, and the window later closes without any input.
TEST_F(DialogRequests, TimedNoticeGoesAwayByItself)
{
    WriteMedium(L"", L"MESSAGE=N\nLET=KEEP", L"",
                L"[N]\nTEXT=Copying files\nCAPTION=Notice\nBUTTON=NONE\nTIME=1500\n"
                L"[KEEP]\n@SOFTWARE\\KelvorShellTests;Answer@=%LPARAM%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND notice = WaitForDialog(L"Notice");
    ASSERT_TRUE(notice);
    SaveScreenshot(notice, L"launcher_notice");
    EXPECT_EQ(L"Copying files", ItemText(notice, IDC_NOTICE_TEXT));
    EXPECT_EQ(main, GetWindow(notice, GW_OWNER));
    EXPECT_EQ(L"0", WaitForTestValue(L"Answer", 5000)) << "the engine does not wait for a notice";
    // The limit is well above the 1500 ms in the script, to leave room for a slow display.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(notice); }, 6000));
}

// ---------------------------------------------------------------- dialogs of the engine thread

TEST_F(DialogRequests, ReadmeViewerRunsOnTheEngineThread)
{
    // The length is given because the text holds zero bytes, at which a plain literal would be cut
    // off. It is the two-byte big-endian mark plus five letters of two bytes each: 2 + 10 = 12.
    const std::string text("\xFE\xFF\0N\0o\0t\0e\0s", 12);
    testsupport::WriteBytes(dir_.file(L"readme.txt"), text.data(), text.size());
    WriteMedium(L"", L"OPENREADME=R\nLET=KEEP", L"",
                L"[R]\nFILE=%SRC%\\readme.txt\n[KEEP]\n@SOFTWARE\\KelvorShellTests;Code@=%EXITCODE%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    // The viewer is found by its title, which is the full path after %SRC% has been replaced.
    HWND viewer = WaitForDialog(dir_.file(L"readme.txt"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(L"Notes", ItemText(viewer, IDC_README_EDIT));
    EXPECT_EQ(main, GetWindow(viewer, GW_OWNER));
    EXPECT_NE(run.threadId(), GetWindowThreadProcessId(viewer, nullptr)) << "opened by the engine thread";
    // Posted rather than sent, so the test does not wait inside the viewer's own close handling.
    // Closing it lets the script go on to [KEEP], which stores the exit code 0.
    PostMessageW(viewer, WM_CLOSE, 0, 0);
    EXPECT_EQ(L"0", WaitForTestValue(L"Code", 5000));
}

TEST_F(DialogRequests, ThreeButtonDialogAnswersInExitCode)
{
    // The dialog takes its title, text and button labels from variables, so [TRI] sets them during
    // initialization, before OPENTRIBTNDLG can run.
    WriteMedium(L"LET=TRI", L"OPENTRIBTNDLG=X\nLET=KEEP", L"",
                L"[TRI]\n%TRIBTNDLG_TITLE%=Unsupported\n%TRIBTNDLG_MSG%=%PRODUCT% is not supported here.\n"
                L"%TRIBTNDLG_BTN1%=Continue\n%TRIBTNDLG_BTN2%=Stop\n%TRIBTNDLG_BTN3%=Support page\n"
                L"[KEEP]\n@SOFTWARE\\KelvorShellTests;Code@=%EXITCODE%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND dialog = WaitForDialog(L"Unsupported");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, L"launcher_tri_button");
    EXPECT_EQ(L"Demo Printer is not supported here.", ItemText(dialog, IDC_TRI_TEXT));
    EXPECT_EQ(L"Support page", ItemText(dialog, IDC_TRI_WEB));
    // The number of the button pressed becomes %EXITCODE%, so button 2 must arrive as 2.
    dialogtest::ClickButton(dialog, IDC_TRI_BUTTON2);
    EXPECT_EQ(L"2", WaitForTestValue(L"Code", 5000));
}

// The web-page button of the three-button dialog: through the exec-pipe server when one listens (a
// server that takes the request and hangs up is a failed open, not a reason to open the page a
// second way), through the shell only without a server.
struct WebPageCase {
    const char* name;
    int server;  // 0 none, 1 answering 42, 2 hanging up without an answer
    bool shellOpens;
};

// Takes the place of the shell's open call and records what it was asked to open. The list is
// static because the replaced call is a plain function pointer with no room for an object.
struct ShellOpens {
    static inline std::vector<std::wstring> pages;
    static INT_PTR Open(HWND, const wchar_t* file)
    {
        pages.push_back(file);
        // The shell's open call reports success with a value above 32, so 42 counts as a page that
        // was opened.
        return 42;
    }
};

class WebPageThroughScript : public DialogRequests, public ::testing::WithParamInterface<WebPageCase> {};

TEST_P(WebPageThroughScript, PipeServerFirstShellWithoutOne)
{
    const WebPageCase& c = GetParam();
    // The list is shared by all cases of this test, so pages recorded by the case before must go
    // first.
    ShellOpens::pages.clear();
    machine_->shellOpen = ShellOpens::Open;
    // The server has to be listening before the button is clicked, since its presence decides
    // which way the page is opened. The pointer stays null in the case without one.
    std::unique_ptr<ExecPipeServer> server;
    if (c.server)
        server = std::make_unique<ExecPipeServer>(42, c.server == 1);
    WriteMedium(L"LET=TRI", L"OPENTRIBTNDLG=X\nLET=KEEP", L"",
                L"[TRI]\n%TRIBTNDLG_TITLE%=Unsupported\n%TRIBTNDLG_BTN3%=Support page\n"
                L"%OSERRORURL%=https://support.example/os\n"
                L"[KEEP]\n@SOFTWARE\\KelvorShellTests;Code@=%EXITCODE%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND dialog = WaitForDialog(L"Unsupported");
    ASSERT_TRUE(dialog);
    dialogtest::ClickButton(dialog, IDC_TRI_WEB);
    if (server) {
        // Waits until the request has arrived, because the line below takes the first entry
        // without checking that there is one.
        ASSERT_TRUE(server->WaitForRequests(1, 5000)) << c.name;
        const std::string record = server->Requests()[0];
        // The copy below reads a whole structure, so a record of another size must end the test
        // here.
        ASSERT_EQ(sizeof(ExecPipeRequest), record.size());
        ExecPipeRequest request;
        // Copied instead of cast, because the bytes of a string need not be aligned for the
        // structure.
        memcpy(&request, record.data(), sizeof(request));
        EXPECT_STREQ(L"https://support.example/os", request.file) << c.name;
    }
    // Gives an open through the shell time to be recorded: the expected one without a server, or a
    // wrong second one after the server has already taken the request.
    Sleep(500);
    EXPECT_EQ(c.shellOpens ? std::vector<std::wstring>{L"https://support.example/os"} : std::vector<std::wstring>{},
              ShellOpens::pages)
        << c.name;
    EXPECT_TRUE(IsWindow(dialog)) << "the web-page button leaves the dialog open";
    // The script is still waiting in OPENTRIBTNDLG until now. The stored 1 comes from this button,
    // which shows that the web-page button did not answer for the dialog.
    dialogtest::ClickButton(dialog, IDC_TRI_BUTTON1);
    EXPECT_EQ(L"1", WaitForTestValue(L"Code", 5000));
}

INSTANTIATE_TEST_SUITE_P(Servers, WebPageThroughScript,
                         ::testing::Values(WebPageCase{"NoServer", 0, true}, WebPageCase{"Answering", 1, false},
                                           WebPageCase{"HangingUp", 2, false}),
                         [](const ::testing::TestParamInfo<WebPageCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- wait dialog

TEST_F(DialogRequests, WaitDialogOpensAndClosesOnRequest)
{
    // Opening and closing are two separate script runs, one for each button. The main window must
    // therefore still take clicks while the wait dialog is up.
    WriteMedium(L"", L"STARTWAITDLG=4", L"STARTWAITDLG=0");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND wait = WaitForDialog(L"Installing");
    ASSERT_TRUE(wait);
    SaveScreenshot(wait, L"launcher_wait_mode3");
    // This is KVM2262 from the message file with %PRODUCT% replaced.
    EXPECT_EQ(L"Installing Demo Printer - please wait.", ItemText(wait, IDC_WAIT_TEXT));
    Press(main, L"BTN_MORE");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(wait); }, 5000));
}

// ---------------------------------------------------------------- folder browser

HWND WaitForBrowser(HWND owner)
{
    // Stays null when no browser appears within 20 seconds, so callers must check it.
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            // Walks the top-level windows of the standard dialog class, each search starting after
            // the window found before. The title is not used: a browser is told by its owner, its
            // visibility and its OK button.
            for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w && !found;
                 w = FindWindowExW(nullptr, w, L"#32770", nullptr))
                if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w) && GetDlgItem(w, IDOK))
                    found = w;
            return found != nullptr;
        },
        20000);
    return found;
}

TEST_F(DialogRequests, FolderBrowserSetsItsVariable)
{
    testsupport::TempDir target(L"kvtarget");
    WriteMedium(L"", L"SELECTFOLDER\nLET=KEEP", L"",
                L"[KEEP]\n@SOFTWARE\\KelvorShellTests;Folder@=%SELECTFOLDER%\n");
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    Press(main, L"BTN_GO");
    HWND browser = WaitForBrowser(main);
    ASSERT_TRUE(browser);
    // The user picks the folder in the tree; the browser selects it the same way.
    std::wstring path = target.path();
    // One request may come before the tree is ready to take a selection, so it is repeated until
    // the browser's own status text shows exactly the chosen path. Clicking OK earlier could
    // return another folder.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            // TRUE says that the last argument is a path and not an item list. The message carries
            // a bare pointer, which works because the launcher runs in this process.
            SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
            HWND status = GetDlgItem(browser, 14147);
            wchar_t text[MAX_PATH] = {};
            // Reads the stored window text without sending a message to the browser.
            InternalGetWindowText(status, text, MAX_PATH);
            return path == text;
        },
        20000));
    dialogtest::ClickButton(browser, IDOK);
    EXPECT_EQ(path, WaitForTestValue(L"Folder", 10000));

    // Without this the second wait would be met by the value from the first choice, and the
    // cancelled run would prove nothing.
    DeleteTestValue(L"Folder");
    Press(main, L"BTN_GO");
    browser = WaitForBrowser(main);
    ASSERT_TRUE(browser);
    dialogtest::ClickButton(browser, IDCANCEL);
    EXPECT_EQ(path, WaitForTestValue(L"Folder", 10000)) << "cancelled: the folder chosen before";
}

// ---------------------------------------------------------------- install-progress window

std::wstring Texts(const std::vector<std::wstring>& texts)
{
    // Packs several texts into the one string that a progress message carries by pointer. Callers
    // keep the result in a local variable so that the pointer stays valid while SendMessageW runs.
    return script_msg::BuildStringList(texts);
}

TEST_F(DialogRequests, ProgressWindowFollowsTheRequestsAndItsCancelEndsTheInstaller)
{
    // GO starts a program that sleeps for 30 seconds and would then exit with 3, and CANCEL=TRUE
    // allows it to be cancelled. MORE only raises the progress window. A stored code other than 3
    // therefore shows that the program did not run to its own end.
    WriteMedium(L"", L"APPL=A\nLET=KEEP", L"SETWINDOWZPOS=1",
                L"[A]\nFILE=" + testsupport::JoinPath(testsupport::ProgramDir(), L"kv_test_program.exe") +
                    L"\nOPTION=sleep 30000 exit 3\nCANCEL=TRUE\n[KEEP]\n@SOFTWARE\\KelvorShellTests;Code@=%EXITCODE%\n");
    // Written before the launcher starts, so the background is there when the window is requested.
    testsupport::WriteBmp(dir_.file(L"res\\bitmap\\PROGRESS_BG.BMP"), 480, 170,
                          [](int, int) { return RGB(230, 235, 245); });
    LauncherRun run(dir_.path());
    HWND main = Start(run);
    ASSERT_TRUE(main);
    // The requests as the engine's progress actions send them.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KELVOR4_CANCEL_EVENT");
    const std::wstring create = Texts({L"Installing the driver", L"Step 1 of 2", L"Cancel", L"10", L"Please wait"});
    // SendMessageW returns only after the window has been made, so the handle may be closed right
    // after it. The cancel click further down still has to work.
    SendMessageW(main, WM_SCRIPT_CREATEPROGRESSDLG, reinterpret_cast<WPARAM>(create.c_str()),
                 reinterpret_cast<LPARAM>(event));
    CloseHandle(event);
    // The second text of the list is the window's caption, which is how the window is found. The
    // handle is kept, since the update below changes that text.
    HWND progress = FindWindowW(nullptr, L"Step 1 of 2");
    ASSERT_TRUE(progress);
    HWND bar = GetDlgItem(progress, shell::IDC_PROGRESS_BAR);
    EXPECT_EQ(10, SendMessageW(bar, PBM_GETPOS, 0, 0));
    const std::wstring update = Texts({L"Installing the driver", L"Step 2 of 2", L"Cancel", L"60", L"Copying"});
    SendMessageW(main, WM_SCRIPT_UPDATEPROGRESSDLG, reinterpret_cast<WPARAM>(update.c_str()), 0);
    // Sent with the variable still in it: the launcher replaces %PRODUCT% itself.
    const std::wstring name = Texts({L"%PRODUCT%"});
    SendMessageW(main, WM_SCRIPT_PROGRESSTEXT, reinterpret_cast<WPARAM>(name.c_str()), 0);
    // The bar is polled because it need not have reached its new position when the update message
    // returns.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 60; }, 3000));
    EXPECT_EQ(L"Demo Printer", ItemText(progress, shell::IDC_PROGRESS_NAME));
    EXPECT_EQ(L"Copying", ItemText(progress, shell::IDC_PROGRESS_LOWER));

    // Press first brings the main window to the front, so the progress window can only be in front
    // afterwards because the script raised it.
    Press(main, L"BTN_MORE");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == progress; }, 3000))
        << "SETWINDOWZPOS moves the progress window while it exists";

    HWND cancel = GetDlgItem(progress, shell::IDC_PROGRESS_CANCEL);
    EXPECT_FALSE(IsWindowVisible(cancel));
    Press(main, L"BTN_GO");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(cancel) && IsWindowEnabled(cancel); }, 10000))
        << "the installer can be cancelled: its button shows";
    SaveScreenshot(progress, L"launcher_progress");
    PostMessageW(cancel, BM_CLICK, 0, 0);
    // 128 is the code of the cancelled program, and the limit is far below its 30 seconds of
    // sleep.
    EXPECT_EQ(L"128", WaitForTestValue(L"Code", 10000));
    // Sent, not posted, so the window must already be gone when the call returns.
    SendMessageW(main, WM_SCRIPT_DESTROYPROGRESSDLG, 0, 0);
    EXPECT_FALSE(IsWindow(progress));
}

// ---------------------------------------------------------------- medium watch

// The medium in a folder of a drive of the prefix, of the type the test names.
class MediumWatch : public DialogRequests {
protected:
    // An ASSERT inside a helper leaves only the helper, so tests call this through
    // ASSERT_NO_FATAL_FAILURE to stop there as well.
    void Medium(UINT driveType, const std::wstring& eject = L"REJECT")
    {
        drive_ = std::make_unique<testsupport::TestDrive>(driveType, L"SETUP DISC");
        ASSERT_TRUE(drive_->ready());
        // The name is added without a separator, so the drive's root must end in a backslash.
        // medium_ is changed before WriteMedium, which then fills this folder instead of the
        // temporary one.
        medium_ = drive_->root() + L"setup";
        ASSERT_TRUE(CreateDirectoryW(medium_.c_str(), nullptr));
        // EJECTMODE names the section with the text and caption of the wait dialog. Its EJECT
        // value is REJECT when the watch is on and ACCEPT in the case where it is off.
        WriteMedium(L"EJECTMODE=E", L"", L"",
                    L"[E]\nTEXT=Put the setup disc back.\nCAPTION=Disc removed\nEJECT=" + eject + L"\n");
    }
    // The removal broadcast as the system sends it, from a thread of its own (the main window
    // answers only once the wait is over).
    std::future<LRESULT> Remove(HWND main, DWORD unitMask)
    {
        // The destructor of a future from std::async waits for its thread. Even a result that is
        // thrown away holds the caller until the main window has answered.
        return std::async(std::launch::async, [main, unitMask] {
            // The structure lives on the sending thread's stack, which is enough because
            // SendMessageW does not return before the message has been handled.
            DEV_BROADCAST_VOLUME volume{sizeof(volume), DBT_DEVTYP_VOLUME, 0, unitMask, 0};
            return SendMessageW(main, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
        });
    }
    // Bit 0 stands for A:, so a medium on D: gives 1 << 3 = 8. It needs a path that begins with a
    // drive letter, which medium_ has once Medium has run.
    DWORD SourceMask() const { return 1u << (towupper(medium_[0]) - L'A'); }

    std::unique_ptr<testsupport::TestDrive> drive_;
};

TEST_F(MediumWatch, CdRomRemovedWaitsUntilTheSameMediumIsBack)
{
    ASSERT_NO_FATAL_FAILURE(Medium(DRIVE_CDROM));
    LauncherRun run(medium_);
    HWND main = Start(run);
    ASSERT_TRUE(main);
    // The drive itself stays. Renaming the script file is what makes the medium look absent, and
    // renaming it back makes it the same medium again.
    const std::wstring ini = MediumFile(L"Kelvor4.ini"), away = MediumFile(L"Kelvor4.away");
    ASSERT_TRUE(MoveFileW(ini.c_str(), away.c_str())) << "the medium is gone";
    auto answer = Remove(main, SourceMask());
    HWND dialog = WaitForDialog(L"Disc removed");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, L"launcher_medium_wait");
    EXPECT_EQ(L"Put the setup disc back.", ItemText(dialog, IDC_MESSAGE_TEXT));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_MESSAGE_BUTTON1)));
    // The dialog must outlast this second: it may close only because the medium is back, not by
    // itself.
    Sleep(1000);
    EXPECT_TRUE(IsWindow(dialog)) << "still waiting while the medium is away";
    ASSERT_TRUE(MoveFileW(away.c_str(), ini.c_str()));
    const DWORD back = GetTickCount();
    // Checked with a limit first, because get() alone would block for good if no answer came.
    ASSERT_EQ(std::future_status::ready, answer.wait_for(std::chrono::seconds(15)));
    EXPECT_EQ(1, answer.get());
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    const DWORD took = GetTickCount() - back;
    // The lower limit is a little under the pause of 2000 ms to allow for coarse timers. At the
    // latest the poll comes after 5 seconds and the pause adds 2, so about 7 seconds still fits
    // under the upper limit of 9.
    EXPECT_GE(took, 1500u) << "a two-second pause once the medium is back";
    EXPECT_LE(took, 9000u) << "the next poll comes within five seconds";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(run.Exited());
}

TEST_F(MediumWatch, RemovableSourceClosesTheLauncher)
{
    ASSERT_NO_FATAL_FAILURE(Medium(DRIVE_REMOVABLE));
    LauncherRun run(medium_);
    HWND main = Start(run);
    ASSERT_TRUE(main);
    // Bit 25 is Z:, so the mask names the source and one more drive, and such a removal must not
    // close the launcher. The temporary future waits for its send to end, so the next removal
    // cannot overtake this one.
    Remove(main, SourceMask() | (1u << 25)).wait_for(std::chrono::seconds(5));
    EXPECT_FALSE(run.WaitForExit(1000)) << "another drive with it: not the source drive alone";
    // Now the mask is exactly the source drive. The broadcast is answered with 1 and the launcher
    // then exits by itself.
    EXPECT_EQ(1, Remove(main, SourceMask()).get());
    EXPECT_TRUE(run.WaitForExit(10000));
}

struct IgnoredRemoval {
    const char* name;
    const wchar_t* eject;
    DWORD otherMask;  // 0: the source drive's own bit
    bool unreadable;  // the source volume cannot be read when the launcher starts
};

// Replaces the volume query with one that fails as an empty drive does, including the error code a
// caller may ask for.
BOOL WINAPI UnreadableVolume(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD)
{
    SetLastError(ERROR_NOT_READY);
    return FALSE;
}

class MediumWatchIgnores : public MediumWatch, public ::testing::WithParamInterface<IgnoredRemoval> {};

TEST_P(MediumWatchIgnores, NothingHappens)
{
    ASSERT_NO_FATAL_FAILURE(Medium(DRIVE_CDROM, GetParam().eject));
    // Set before the launcher starts, because the case is about a volume that cannot be read at
    // that moment.
    if (GetParam().unreadable)
        machine_->getVolumeInformation = UnreadableVolume;
    LauncherRun run(medium_);
    HWND main = Start(run);
    ASSERT_TRUE(main);
    // A mask of 0 in the table means the real source drive, whose letter is known only once the
    // test drive exists.
    auto answer = Remove(main, GetParam().otherMask ? GetParam().otherMask : SourceMask());
    // An ignored removal is answered with 0 and without waiting, unlike the watched one, which
    // holds its answer until the medium is back.
    ASSERT_EQ(std::future_status::ready, answer.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(0, answer.get());
    EXPECT_EQ(nullptr, WaitForDialog(L"Disc removed", 500));
    EXPECT_FALSE(run.Exited());
}

// Each row changes one condition of the watched CD-ROM case, so a failing row names the condition
// that was not respected.
INSTANTIATE_TEST_SUITE_P(Cases, MediumWatchIgnores,
                         ::testing::Values(IgnoredRemoval{"WatchOff", L"ACCEPT", 0, false},
                                           IgnoredRemoval{"AnotherDrive", L"REJECT", 1u << 25, false},
                                           IgnoredRemoval{"UnreadableSourceVolume", L"REJECT", 0, true}),
                         [](const ::testing::TestParamInfo<IgnoredRemoval>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

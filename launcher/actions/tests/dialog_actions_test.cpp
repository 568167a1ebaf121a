// The dialog, message and window-request actions: what each sends to the main window and what it
// makes of the answer.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "action_host.h"
#include "action_registry.h"
#include "dialog_actions.h"
#include "engine_fixture.h"
#include "script_window_fixture.h"
#include "engine_protocol.h"
#include "script_engine.h"
#include "variables.h"

using enginetest::RecordedMessage;

namespace {

using DialogActionsTest = actionstest::ScriptWindowTest;

// One row of the message table: the section lines that vary, the window message they must cause
// with its lParam, the window's answer, and that answer as decimal text in LPARAM. IDNO, for
// example, must come back as 7.
struct MessageCase {
    const char* name;
    const wchar_t* keys;  // BUTTON, ICON, TIME, BUTTON1, BUTTON2 lines
    UINT request;
    LPARAM lParam;
    LRESULT answer;
    const wchar_t* result;  // LPARAM afterwards
};

class MessageAction : public DialogActionsTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageAction, RequestAndAnswer)
{
    const MessageCase& c = GetParam();
    // The answer has to be in place before the script runs, because the action turns it into
    // LPARAM.
    window_.SetAnswer(c.request, c.answer);
    // LET runs before MESSAGE so that %WHAT% is defined when the text is expanded: "Install
    // %WHAT%?" must reach the window as "Install Demo?".
    RunLines(L"LET=V\nMESSAGE=M\n", L"[V]\n%WHAT%=Demo\n[M]\nTEXT=Install %WHAT%?\nCAPTION=Setup\n" +
                                        std::wstring(c.keys));
    const std::vector<RecordedMessage> sent = Sent(c.request);
    ASSERT_EQ(1u, sent.size()) << c.name;
    EXPECT_EQ(c.lParam, sent[0].lParam) << c.name;
    // At least two, not exactly two: the two-button dialog carries its button texts as well.
    ASSERT_GE(sent[0].texts.size(), 2u);
    EXPECT_EQ(L"Install Demo?", sent[0].texts[0]);
    EXPECT_EQ(L"Setup", sent[0].texts[1]);
    EXPECT_EQ(c.result, Var(L"LPARAM")) << c.name;
    // The three requests exclude each other, so the two that this row doesn't expect must not have
    // been sent.
    const UINT others[] = {WM_SCRIPT_MESSAGEBOX, WM_SCRIPT_MESSAGEDLG, WM_SCRIPT_TIMEDNOTICE};
    for (UINT other : others)
        if (other != c.request) {
            EXPECT_TRUE(Sent(other).empty()) << c.name;
        }
}

// Words match without regard to case, and unknown ones add no flag. BUTTON=NONE becomes a timed
// notice when TIME is not zero, with the time as lParam (0x5DC is 1500); with TIME=0 it falls back
// to the message box. BUTTON1 alone also stays with the message box, and BUTTON2 beside it
// switches to the dialog.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageAction,
    ::testing::Values(
        MessageCase{"ok_error", L"BUTTON=OK\nICON=ERROR\n", WM_SCRIPT_MESSAGEBOX, MB_OK | MB_ICONERROR, IDOK, L"1"},
        MessageCase{"okcancel_warning", L"BUTTON=okcancel\nICON=Warning\n", WM_SCRIPT_MESSAGEBOX,
                    MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, L"2"},
        MessageCase{"yesno_question", L"BUTTON=YESNO\nICON=QUESTION\n", WM_SCRIPT_MESSAGEBOX,
                    MB_YESNO | MB_ICONQUESTION, IDNO, L"7"},
        MessageCase{"information", L"ICON=INFORMATION\n", WM_SCRIPT_MESSAGEBOX, MB_ICONINFORMATION, IDOK, L"1"},
        MessageCase{"unknown_words", L"BUTTON=ABORT\nICON=STOP\n", WM_SCRIPT_MESSAGEBOX, 0, IDOK, L"1"},
        MessageCase{"none_without_time", L"BUTTON=NONE\nTIME=0\nICON=ERROR\n", WM_SCRIPT_MESSAGEBOX,
                    MB_ICONERROR, IDOK, L"1"},
        MessageCase{"timed_notice", L"BUTTON=NONE\nTIME=0x5DC\n", WM_SCRIPT_TIMEDNOTICE, 1500, 0, L"0"},
        MessageCase{"one_button_text", L"BUTTON1=Install\n", WM_SCRIPT_MESSAGEBOX, 0, IDOK, L"1"},
        MessageCase{"two_button_texts", L"BUTTON1=Install\nBUTTON2=Later\n", WM_SCRIPT_MESSAGEDLG, 0, IDCANCEL,
                    L"2"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Pins the order of the four strings: text, caption, first button, second button. IDOK is 1, which
// is what LPARAM must show.
TEST_F(DialogActionsTest, MessageDialogCarriesTheButtonTexts)
{
    window_.SetAnswer(WM_SCRIPT_MESSAGEDLG, IDOK);
    RunLines(L"MESSAGE=M\n", L"[M]\nTEXT=T\nCAPTION=C\nBUTTON1=Yes please\nBUTTON2=No thanks\n");
    const std::vector<RecordedMessage> sent = Sent(WM_SCRIPT_MESSAGEDLG);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<std::wstring>{L"T", L"C", L"Yes please", L"No thanks"}), sent[0].texts);
    EXPECT_EQ(L"1", Var(L"LPARAM"));
}

struct WaitCase {
    const wchar_t* argument;
    UINT request;
};

class StartWaitDlg : public DialogActionsTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(StartWaitDlg, ModeNumberChoosesTheRequest)
{
    // %MODE% is set to 3 first, so the row that passes the variable must give the same request as
    // the row with a plain 3. The table also shows that hexadecimal is read (0x2 acts as 2) and
    // that 5 acts as 1.
    RunLines(L"LET=V\nSTARTWAITDLG=" + std::wstring(GetParam().argument) + L"\n", L"[V]\n%MODE%=3\n");
    EXPECT_EQ(1u, Sent(GetParam().request).size()) << GetParam().argument;
}

INSTANTIATE_TEST_SUITE_P(Modes, StartWaitDlg,
                         ::testing::Values(WaitCase{L"0", WM_SCRIPT_CLOSEWAITDLG}, WaitCase{L"1", WM_SCRIPT_WAITDLG_MODE1},
                                           WaitCase{L"2", WM_SCRIPT_WAITDLG}, WaitCase{L"3", WM_SCRIPT_WAITDLG_MODE2},
                                           WaitCase{L"4", WM_SCRIPT_WAITDLG_MODE3},
                                           WaitCase{L"5", WM_SCRIPT_WAITDLG_MODE1},
                                           WaitCase{L"0x2", WM_SCRIPT_WAITDLG},
                                           WaitCase{L"%MODE%", WM_SCRIPT_WAITDLG_MODE2}));

TEST_F(DialogActionsTest, RebootAndEjectModesCarryTheirTextsAndRejectFlag)
{
    // Each action runs twice to show both flag values. "reject" and "REJECT" give lParam 1, while
    // ACCEPT and a section with no EJECT line give 0. The recorded messages keep the script's
    // order, so index 0 belongs to R1 or E1.
    RunLines(L"REBOOTMODE=R1\nREBOOTMODE=R2\nEJECTMODE=E1\nEJECTMODE=E2\n",
             L"[R1]\nTEXT=Restart refused\nCAPTION=Setup\nREBOOT=reject\n"
             L"[R2]\nTEXT=x\nCAPTION=y\nREBOOT=ACCEPT\n"
             L"[E1]\nTEXT=Insert the disc\nCAPTION=Disc\nEJECT=REJECT\n"
             L"[E2]\nTEXT=a\nCAPTION=b\n");
    const std::vector<RecordedMessage> reboot = Sent(WM_SCRIPT_REBOOTMODE);
    ASSERT_EQ(2u, reboot.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Restart refused", L"Setup"}), reboot[0].texts);
    EXPECT_EQ(1, reboot[0].lParam) << "REJECT without regard to case";
    EXPECT_EQ(0, reboot[1].lParam);
    const std::vector<RecordedMessage> eject = Sent(WM_SCRIPT_EJECTMODE);
    ASSERT_EQ(2u, eject.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Insert the disc", L"Disc"}), eject[0].texts);
    EXPECT_EQ(1, eject[0].lParam);
    EXPECT_EQ(0, eject[1].lParam);
}

TEST_F(DialogActionsTest, WindowRequestsWithTheirArguments)
{
    std::vector<std::wstring> selectVariable;
    // SELECTFOLDER passes a string list through lParam, which the recording keeps as a bare
    // pointer. The list is therefore parsed here, while the message is being handled, and not from
    // the recording afterwards.
    window_.OnMessage([&](const RecordedMessage& m) {
        if (m.message == WM_SCRIPT_SELECTFOLDER)
            selectVariable = script_msg::ParseStringList(reinterpret_cast<const wchar_t*>(m.lParam));
    });
    // SELECTFOLDER is given no argument: the folder it sends comes from %INSTALL_PATH%, and its
    // list holds the one name SELECTFOLDER. The other actions expand their arguments, so %FRONT%
    // arrives as 1 in wParam and %CTRL% as NEXT_BTN.
    RunLines(L"LET=V\nSETWINDOWZPOS=%FRONT%\nSETWINDOWZPOS=0\nREDRAW=BODY_PAIN\nSETFOCUS=%CTRL%\nSELECTFOLDER\n",
             L"[V]\n%FRONT%=1\n%CTRL%=NEXT_BTN\n%INSTALL_PATH%=C:\\Program Files\\Demo\n");
    const std::vector<RecordedMessage> zpos = Sent(WM_SCRIPT_SETWINDOWZPOS);
    ASSERT_EQ(2u, zpos.size());
    EXPECT_EQ(1u, zpos[0].wParam);
    EXPECT_EQ(0u, zpos[1].wParam);
    ASSERT_EQ(1u, Sent(WM_SCRIPT_REDRAWPAIN).size());
    EXPECT_EQ(std::vector<std::wstring>{L"BODY_PAIN"}, Sent(WM_SCRIPT_REDRAWPAIN)[0].texts);
    ASSERT_EQ(1u, Sent(WM_SCRIPT_SETFOCUS).size());
    EXPECT_EQ(std::vector<std::wstring>{L"NEXT_BTN"}, Sent(WM_SCRIPT_SETFOCUS)[0].texts);
    ASSERT_EQ(1u, Sent(WM_SCRIPT_SELECTFOLDER).size());
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\Program Files\\Demo"}, Sent(WM_SCRIPT_SELECTFOLDER)[0].texts);
    EXPECT_EQ(std::vector<std::wstring>{L"SELECTFOLDER"}, selectVariable);
}

TEST_F(DialogActionsTest, EngineThreadDialogsReportInExitCode)
{
    // The shell's dialogs as the test plays them: the readme shows unless its file is missing.
    class Dialogs : public DetachedActionHost {
    public:
        // Keeps the calling thread's id, so the test can tell whether the engine thread made the
        // call itself or handed it to another thread.
        int OpenReadme(const std::wstring& path) override
        {
            paths.push_back(path);
            dialogThread = GetCurrentThreadId();
            return path.find(L"missing") == std::wstring::npos ? IDOK : 0;
        }
        int OpenTriButtonDialog() override { return 2; }
        int OpenTwinButtonDialog() override { return IDCANCEL; }
        std::vector<std::wstring> paths;
        DWORD dialogThread = 0;
    } dialogs;
    // Declared after dialogs, so the slot is released before the host it was given is destroyed.
    ActionHostSlot::Scoped host(dialogs);
    // Each dialog overwrites EXITCODE, so a LET section copies it to a variable of its own before
    // the next one runs. For the readme, IDOK becomes 0 and a result of 0 becomes 1. The button
    // dialogs pass their result through: 2 for T, and IDCANCEL, also 2, for W, which stays in
    // EXITCODE because nothing follows it.
    RunLines(L"LET=V\nOPENREADME=R1\nLET=K1\nOPENREADME=R2\nLET=K2\nOPENTRIBTNDLG=T\nLET=K3\nOPENTWINBTNDLG=W\n",
             L"[V]\n%DOCS%=" + dir_.path() + L"\n[R1]\nFILE=%DOCS%\\readme.txt\n[R2]\nFILE=%DOCS%\\missing.txt\n"
             L"[K1]\n%SHOWN%=%EXITCODE%\n[K2]\n%MISSING%=%EXITCODE%\n[K3]\n%TRI%=%EXITCODE%\n");
    EXPECT_EQ((std::vector<std::wstring>{dir_.file(L"readme.txt"), dir_.file(L"missing.txt")}), dialogs.paths);
    EXPECT_EQ(engine_.ThreadId(), dialogs.dialogThread) << "the engine thread opens these dialogs itself";
    EXPECT_EQ(L"0", Var(L"SHOWN"));
    EXPECT_EQ(L"1", Var(L"MISSING"));
    EXPECT_EQ(L"2", Var(L"TRI"));
    EXPECT_EQ(L"2", Var(L"EXITCODE"));
}

TEST_F(DialogActionsTest, WithoutTheShellsDialogsTheActionsReportFailure)
{
    // No host is installed here, and the two actions then leave different codes: OPENREADME gives
    // 1 and OPENTWINBTNDLG gives 0. K saves the first before the second replaces it.
    RunLines(L"OPENREADME=R\nLET=K\nOPENTWINBTNDLG=W\n", L"[R]\nFILE=x.txt\n[K]\n%README%=%EXITCODE%\n");
    EXPECT_EQ(L"1", Var(L"README"));
    EXPECT_EQ(L"0", Var(L"EXITCODE"));
}

}  // namespace

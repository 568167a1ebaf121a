// OPEN and APPL end to end: script lines through the dispatcher, the test program
// started for real, the exec pipe answered by a test server.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "actions_fixture.h"
#include "action_params.h"
#include "action_registry.h"
#include "engine_protocol.h"
#include "exec_pipe.h"
#include "exec_pipe_server.h"
#include "program_actions.h"

using namespace actionstest;

namespace {

// The offset counts bytes, not characters. The text ends at the first zero character, so each
// field must be zero-terminated inside the record.
std::wstring FieldText(const std::string& record, size_t offset)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(record.data() + offset));
}

class OpenActionTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        Set(L"PROG", TestProgram());
    }
};

// The record starts with a 4-byte owner window, followed by fields of fixed size: the path at 4,
// the parameters at 524 and the directory at 4620. That leaves 520 bytes or 260 characters for the
// path, and 4096 bytes or 2048 characters for the parameters.
TEST_F(OpenActionTest, PipeRequestCarriesPathParametersAndDirectory)
{
    ExecPipeServer server(42);
    // A value no run would produce, so the 0 expected below must have been written by OPEN. The
    // answer 42 is above 32 and therefore counts as success.
    Set(L"EXITCODE", L"x");
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%DIR%\\readme.htm\nOPTION=/view\nCURRENTDIR=%DIR%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"0");
    ASSERT_TRUE(server.WaitForRequests(1));
    const std::string record = server.Requests().front();
    uint32_t owner = 1;
    std::memcpy(&owner, record.data(), 4);
    EXPECT_EQ(owner, 0u) << "no main window";
    EXPECT_EQ(FieldText(record, 4), dir_.file(L"readme.htm"));
    EXPECT_EQ(FieldText(record, 524), L"/view");
    EXPECT_EQ(FieldText(record, 4620), dir_.path());
}

// Without the option word the answer is read as a ShellExecute result: 33 and up is success and
// gives 0, 32 and below gives 1. With -NOURALMSG the answer itself becomes the exit code, written
// as a signed number, so 0xFFFFFFFF gives -1. The word must be complete: -NOURALMS is judged the
// ordinary way, and its answer 0 gives 1.
TEST_F(OpenActionTest, PipeAnswersAreJudgedByMode)
{
    enginetest::LogCapture log;
    struct Case {
        DWORD answer;
        const wchar_t* option;
        const wchar_t* exitCode;
    } cases[] = {
        {33, L"", L"0"},
        {32, L"", L"1"},
        {2, L"/x", L"1"},
        {7, L"-NOURALMSG /s", L"7"},
        {0xFFFFFFFF, L"-NOURALMSG", L"-1"},
        {0, L"-NOURALMS", L"1"},
    };
    for (const Case& c : cases) {
        // A new server for each case, so front() below is the request of this case and not of an
        // earlier one.
        ExecPipeServer server(c.answer);
        Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%DIR%\\x.exe\nOPTION=" + std::wstring(c.option) + L"\n");
        EXPECT_EQ(Var(L"EXITCODE"), c.exitCode) << c.answer << " " << c.option;
        ASSERT_TRUE(server.WaitForRequests(1));
        EXPECT_EQ(FieldText(server.Requests().front(), 524), c.option) << "passed on unchanged";
    }
    EXPECT_TRUE(log.Contains(L"DoOpen '" + dir_.file(L"x.exe") + L"' is can't open."));
}

TEST_F(OpenActionTest, PathThatDoesNotFitIsRefusedWithoutARequest)
{
    enginetest::LogCapture log;
    ExecPipeServer server(42);
    // The separator adds one character to the folder and the 260 minus folder length letters,
    // which makes 261 in total. The path field holds 260 characters including its terminating
    // zero.
    Set(L"LONG", dir_.file(std::wstring(260 - dir_.path().size(), L'p')));
    ASSERT_EQ(Var(L"LONG").size(), 261u);
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%LONG%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"1");
    EXPECT_TRUE(log.Contains(L"DoOpen Error while copying strings."));
    // Waits 300 ms before concluding that no request came, since one could still be on its way
    // when Run returns.
    EXPECT_FALSE(server.WaitForRequests(1, 300));
}

TEST_F(OpenActionTest, ProgramModeWithoutPipeWaitsForTheExitCode)
{
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%PROG%\nOPTION=-NOURALMSG exit 9 record %DIR%\\rec.txt\nCURRENTDIR=%DIR%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"9");
    // Can be read at once: OPEN has waited for the program in this mode, so the record is already
    // written.
    const std::wstring record = testsupport::ReadUtf16(dir_.file(L"rec.txt"));
    EXPECT_NE(record.find(L"-NOURALMSG exit 9"), std::wstring::npos) << "the word is passed on";
    EXPECT_NE(record.find(L"\n" + dir_.path()), std::wstring::npos) << "started in CURRENTDIR";
}

// A pipe server whose process cannot be shown to run as this user (Wine runs every process as one
// user, so the machine table stands in for the foreign server).
BOOL WINAPI ForeignPipeServer(HANDLE, PULONG)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(OpenActionTest, PeerFailingTheServerCheckGetsNothingAndCountsAsNoPipe)
{
    enginetest::LogCapture log;
    ExecPipeServer server(42);
    // Must be replaced before Run, as the check happens while OPEN connects. The server is up and
    // would answer 42, which -NOURALMSG would pass on as the exit code; 9 can therefore come only
    // from the program itself.
    machine_->getNamedPipeServerProcessId = ForeignPipeServer;
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%PROG%\nOPTION=-NOURALMSG exit 9 record %DIR%\\rec.txt\nCURRENTDIR=%DIR%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"9") << "the program ran without the pipe";
    EXPECT_FALSE(server.WaitForRequests(1, 300));
    EXPECT_TRUE(server.Requests().empty()) << "nothing is written to a server that fails the check";
    EXPECT_TRUE(log.Contains(L"ExecPipe: the pipe server does not run as this user; nothing sent"));
}

TEST_F(OpenActionTest, OrdinaryModeWithoutPipeHandsOverToTheShell)
{
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%PROG%\nOPTION=record %DIR%\\rec.txt\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"0");
    // The shell start does not wait for the program, so the record has to be waited for here, and
    // EXITCODE 0 says no more than that the start succeeded.
    EXPECT_NE(WaitForRecord(dir_.file(L"rec.txt")).find(L"record"), std::wstring::npos);

    enginetest::LogCapture log;
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%DIR%\\missing.exe\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"1");
    EXPECT_TRUE(log.Contains(L"DoOpen '" + dir_.file(L"missing.exe") + L"' is can't open."));
    EXPECT_TRUE(Sleeps().empty()) << "no retries outside WinVista";
}

TEST_F(OpenActionTest, WinVistaRetriesThePipeThreeTimes)
{
    enginetest::LogCapture log;
    Set(L"OS", L"WinVista");
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%DIR%\\missing.exe\n");
    // One pause of 1000 ms for each failed attempt, logged with the numbers 0 to 2. The shell is
    // tried after the last one and fails too, because the file does not exist.
    EXPECT_EQ(Sleeps(), (std::vector<DWORD>{1000, 1000, 1000}));
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(log.Contains(L"FileExecute Failed:" + std::to_wstring(n) + L":(" + dir_.file(L"missing.exe") + L")"));
    EXPECT_EQ(Var(L"EXITCODE"), L"1") << "then the shell";

    Set(L"OS", L"winvista");
    Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=%DIR%\\missing.exe\n");
    // Sleeps() goes on collecting over both runs, so a count still at 3 means that the run with
    // the lower-case name added no pause.
    EXPECT_EQ(Sleeps().size(), 3u) << "the name is compared with case";
}

class ApplActionTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        Set(L"BINDIR", testsupport::ProgramDir());
    }
    // The keys are appended directly to section A, so they must be lines of that section; further
    // sections belong in the second argument. PATH takes the name of a variable, BINDIR, without
    // percent signs.
    std::wstring Appl(const std::wstring& keys, const std::wstring& more = L"")
    {
        return Run(L"[MAIN]\nAPPL=A\n[A]\nPATH=BINDIR\nFILE=kv_test_program.exe\n" + keys + more);
    }
};

TEST_F(ApplActionTest, StartsQuotedInTheFolderOfTheVariableAndTakesTheExitCode)
{
    Appl(L"OPTION=exit 5 record %DIR%\\rec.txt\nCURRENTDIR=%DIR%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"5");
    const std::wstring record = testsupport::ReadUtf16(dir_.file(L"rec.txt"));
    // Position 0 means that the command line starts with the quoted program path, followed by
    // OPTION as written.
    EXPECT_EQ(record.find(L"\"" + TestProgram() + L"\" exit 5"), 0u) << record;
    EXPECT_NE(record.find(L"\n" + dir_.path()), std::wstring::npos);
}

TEST_F(ApplActionTest, ParameterSectionRunsBeforeTheStart)
{
    // PARAMETER names a section whose lines are run as part of the action, here one that sets
    // BEFORE. The exit code 0x102 is stored in decimal as 258; it equals WAIT_TIMEOUT, yet must be
    // reported like any other exit code.
    Appl(L"OPTION=exit 0x102\nPARAMETER=VARS\n", L"[VARS]\n%BEFORE%=set\n");
    EXPECT_EQ(Var(L"BEFORE"), L"set");
    EXPECT_EQ(Var(L"EXITCODE"), L"258");
}

TEST_F(ApplActionTest, WaitNoneLeavesOne)
{
    // The program ends with 5, but nobody waits for it, so EXITCODE stays at 1. The record is the
    // proof that it ran at all.
    Appl(L"OPTION=exit 5 record %DIR%\\rec.txt\nWAIT=none\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"1");
    EXPECT_FALSE(WaitForRecord(dir_.file(L"rec.txt")).empty()) << "the program was started";
}

TEST_F(ApplActionTest, StartFailureLeavesOneAndLogs)
{
    enginetest::LogCapture log;
    // Preset to the success value, so that the 1 below must come from the failed start. The log
    // line quotes the path because it shows the command line, not the FILE value.
    Set(L"EXITCODE", L"0");
    // A FILE value whose file is missing stays as written under the region rule: a plain path here.
    Run(L"[MAIN]\nAPPL=A\n[A]\nFILE=" + dir_.file(L"missing.exe") + L"\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"1");
    EXPECT_TRUE(log.Contains(L"DoAppl '\"" + dir_.file(L"missing.exe") + L"\"' is can't open."));
}

TEST_F(ApplActionTest, CommandLineThatDoesNotFitIsRefused)
{
    Set(L"LONGOPT", std::wstring(1000, L'o'));
    Appl(L"OPTION=record %DIR%\\rec.txt %LONGOPT%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"1");
    // Gives a program started by mistake time to write its record; without the pause the check
    // below could pass too early.
    Sleep(300);
    EXPECT_FALSE(FileExists(dir_.file(L"rec.txt"))) << "nothing was started with a cut line";
}

TEST_F(ApplActionTest, MsiWaitFollowsTheSecondProcess)
{
    enginetest::LogCapture log;
    // The search for the second window needs real time to pass while that program comes up, so
    // this sleep really pauses. It takes 50 ms whatever length is asked for, which keeps the test
    // short.
    machine_->sleep = [](DWORD) { Sleep(50); };
    Appl(L"OPTION=spawn window MsiHiddenWindow 800 exit 7\nWAIT=msi\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"7") << "the second program's exit code";
    EXPECT_TRUE(log.Contains(L"Found 2nd EXE's Window"));
    EXPECT_TRUE(log.Contains(L"End 2nd EXE"));
}

// No second window ever appears, so the search runs to its end: 120 pauses of 500 ms are 60
// seconds. The exit code 4 of the first program is then kept.
TEST_F(ApplActionTest, Is5WaitWithoutSecondWindowSearchesSixtySeconds)
{
    Appl(L"OPTION=exit 4\nWAIT=IS5\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"4");
    const std::vector<DWORD> sleeps = Sleeps();
    EXPECT_EQ(sleeps.size(), 120u);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500u), 120);
}

// APPL on a running engine with a main window: the window messages and the cancel event.
class ApplWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterActions(); }
    // Stops the engine while the window and the folder still exist, also when a test has left
    // early through an ASSERT.
    void TearDown() override { engine_.Stop(); }
    // Section A comes last in the script, so the given keys simply continue it.
    void Start(const std::wstring& applKeys)
    {
        StartScript(L"[B]\nAPPL=A\nEND=END\n[A]\nFILE=" + TestProgram() + L"\n" + applKeys);
    }
    void StartScript(const std::wstring& sections)
    {
        const std::wstring ini = dir_.file(L"Kelvor4.ini");
        testsupport::WriteUtf16Ini(ini, L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nBEGIN=B\n" + sections);
        engine_.NotifyInterfaceIdle();
        ASSERT_TRUE(engine_.Start(ini, window_.hwnd(), GetModuleHandleW(nullptr), L""));
    }
    // The requests of the APPL line: the engine's own window requests before it are left out.
    std::vector<std::pair<UINT, WPARAM>> Requests(size_t count) const
    {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const auto& m : window_.Messages())
            if (m.message == WM_SCRIPT_SHOWWINDOW || m.message == WM_SCRIPT_STARTPROGRESS ||
                m.message == WM_SCRIPT_PROGRESSPOS)
                out.emplace_back(m.message, m.wParam);
        // Keeps the last count entries: of six collected and five wanted, the first is dropped.
        // With fewer than count the list stays short and the comparison in the test fails.
        if (out.size() > count)
            out.erase(out.begin(), out.end() - count);
        return out;
    }
    testsupport::TempDir dir_;
    enginetest::RecorderWindow window_;
    CScriptEngine engine_;
};

TEST_F(ApplWindowTest, CancelFromTheProgressWindowEndsTheProgramWith128)
{
    // Set before Start so that the request cannot be missed. PROGRESSPOS with 0 is the form sent
    // when CANCEL is on; by then the action must have created the named event, or there is nothing
    // here to open.
    window_.OnMessage([](const enginetest::RecordedMessage& m) {
        if (m.message != WM_SCRIPT_PROGRESSPOS || m.wParam != 0)
            return;
        HANDLE cancel = OpenEventW(EVENT_MODIFY_STATE, FALSE, kCancelEventName);
        if (cancel) {
            SetEvent(cancel);
            CloseHandle(cancel);
        }
    });
    const DWORD start = GetTickCount();
    Start(L"OPTION=sleep 30000 exit 3\nCANCEL=TRUE\nHIDE=TRUE\n");
    // The limit of 20 seconds is below the program's 30, so getting here in time already means
    // that the program was cut short. Exit code 128 instead of 3 confirms it.
    ASSERT_TRUE(window_.WaitFor(WM_SCRIPT_END, 20000));
    EXPECT_LT(GetTickCount() - start, 20000u) << "the program was ended, not waited for";
    EXPECT_EQ(engine_.Variables().GetString(L"EXITCODE"), L"128");
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SCRIPT_SHOWWINDOW, 0}, {WM_SCRIPT_STARTPROGRESS, 1}, {WM_SCRIPT_PROGRESSPOS, 0},
        {WM_SCRIPT_STARTPROGRESS, 0}, {WM_SCRIPT_SHOWWINDOW, 1}};
    EXPECT_EQ(Requests(expected.size()), expected);
    // Opening by name must fail now. A handle still held by the action would keep the event alive.
    HANDLE left = OpenEventW(SYNCHRONIZE, FALSE, kCancelEventName);
    EXPECT_EQ(left, nullptr) << "the cancel event lives only for the action";
    if (left)
        CloseHandle(left);
}

TEST_F(ApplWindowTest, WithoutCancelOrHideOnlyTheProgressRequest)
{
    Start(L"OPTION=exit 2\nHIDE=FALSE\n");
    ASSERT_TRUE(window_.WaitFor(WM_SCRIPT_END, 20000));
    EXPECT_EQ(engine_.Variables().GetString(L"EXITCODE"), L"2");
    // PROGRESSPOS carries 1 here, against 0 with CANCEL on. A hide or progress start sent by APPL
    // would push the engine's own hide out of the last two entries and fail the comparison.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_SCRIPT_SHOWWINDOW, 0}, {WM_SCRIPT_PROGRESSPOS, 1}};
    EXPECT_EQ(Requests(expected.size()), expected) << "the engine's own hide, then only the progress request";
}

TEST_F(ApplWindowTest, StoppingTheEngineEndsTheWaitForTheProgram)
{
    Start(L"OPTION=sleep 30000\n");
    // This request shows that APPL is under way, so Stop meets an action in progress and not an
    // idle engine.
    ASSERT_TRUE(window_.WaitFor(WM_SCRIPT_PROGRESSPOS, 10000));
    const DWORD start = GetTickCount();
    // TearDown calls Stop once more, so stopping an engine that has already stopped must work.
    engine_.Stop();
    EXPECT_LT(GetTickCount() - start, 2500u) << "the engine thread left the wait by itself, before the forced end";
    EXPECT_FALSE(engine_.ThreadRunning());
}

// FILE values go through the launcher's language and region rule: with the first of their REGION
// values for FILECOPY and DLL, and without regions for APPL (its REGION key is not read). Each
// region section of the script file serves English, the run's language, and names the region in
// the path.
TEST_F(ApplWindowTest, FilesAreChosenByTheRegionRule)
{
    // Both files exist, so a copy holding jp shows that the order of the REGION list decides.
    WriteText(dir_.file(L"readme_JP.txt"), "jp");
    WriteText(dir_.file(L"readme_US.txt"), "us");
    // The library exists under its EU name alone, so DLL can load it only if %REGION% in the path
    // has become EU.
    ASSERT_TRUE(CopyFileW(StandIn(L"kv_driver_cdecl.dll").c_str(), dir_.file(L"library_EU.dll").c_str(), FALSE));
    // The variables are set before the engine starts and must survive the start, since the script
    // reads them.
    KV4VARMACRO& vars = engine_.Variables();
    vars.SetString(L"LANG", L"English");
    vars.SetString(L"DIR", dir_.path());
    vars.SetString(L"PROGRAM", TestProgram());
    // The LET lines save REGION and EXITCODE between the actions, because the next action
    // overwrites them: the 6 from APPL is replaced by the 9 from DLL. REGION goes from JP to empty
    // to EU.
    StartScript(L"[B]\nFILECOPY=C\nLET=AFTER_COPY\nAPPL=A\nLET=AFTER_APPL\nDLL=D\nEND=END\n"
                L"[C]\nSOURCE=%DIR%\\readme_%REGION%.txt\nREGION=JP,US\nDESTINATION=" + dir_.file(L"copy.txt") + L"\n"
                L"[A]\nFILE=%PROGRAM%\nREGION=EU\nOPTION=exit 6\n"
                L"[D]\nFILE=%DIR%\\library_%REGION%.dll\nREGION=EU\nPARAMETER=DWORD,10\n"
                L"[AFTER_COPY]\n%COPY_REGION%=%REGION%\n[AFTER_APPL]\n%APPL_REGION%=%REGION%\n%APPL_EXIT%=%EXITCODE%\n"
                L"[JP]\nLANGUAGE=English\n[US]\nLANGUAGE=English\n[EU]\nLANGUAGE=English\n");
    ASSERT_TRUE(window_.WaitFor(WM_SCRIPT_END, 20000));
    EXPECT_EQ(testsupport::ReadBytes(dir_.file(L"copy.txt")), "jp") << "the first region of the list";
    EXPECT_EQ(vars.GetString(L"COPY_REGION"), L"JP");
    EXPECT_EQ(vars.GetString(L"APPL_REGION"), L"") << "APPL resolves its file without regions";
    EXPECT_EQ(vars.GetString(L"APPL_EXIT"), L"6");
    EXPECT_EQ(vars.GetString(L"REGION"), L"EU");
    EXPECT_EQ(vars.GetString(L"EXITCODE"), L"9") << "the DLL of the region ran last: 10 - 1";
}

}  // namespace

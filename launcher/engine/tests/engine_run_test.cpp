// End to end: the engine thread walks procedures against a recorder window that plays the main
// window; clicks are PostScriptEvent calls.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "engine_protocol.h"
#include "procedures.h"
#include "script_engine.h"
#include "variables.h"

using enginetest::LogCapture;
using enginetest::RecorderWindow;
using enginetest::TestEngineHost;

namespace {

// An upper limit in milliseconds. A passing test goes on as soon as its message arrives.
constexpr DWORD kWait = 5000;

// The engine is declared last and so destroyed first, while the window and the host it talks to
// still exist.
class EngineRunTest : public ::testing::Test {
protected:
    void SetUp() override { ini_ = dir_.file(L"Kelvor4.ini"); }
    // Also ends the thread when a failed ASSERT leaves a test early.
    void TearDown() override { engine_.Stop(); }
    void Start(const std::wstring& script, const std::wstring& rerun = L"")
    {
        testsupport::WriteUtf16Ini(ini_, script);
        // Announced before Start so that the script need not wait for it. Tests about that wait
        // call engine_.Start themselves.
        engine_.NotifyInterfaceIdle();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(engine_.Start(ini_, window_.hwnd(), GetModuleHandleW(nullptr), rerun));
    }
    bool WaitForScreens(size_t count) { return window_.WaitFor(WM_SCRIPT_SCREEN, kWait, count); }
    WPARAM EndCode()
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. Without an end message the result is -1, which matches no end code the tests
        // expect.
        EXPECT_TRUE(window_.WaitFor(WM_SCRIPT_END, kWait));
        for (const auto& m : window_.Messages())
            if (m.message == WM_SCRIPT_END)
                return m.wParam;
        return static_cast<WPARAM>(-1);
    }
    testsupport::TempDir dir_;
    std::wstring ini_;
    RecorderWindow window_;
    TestEngineHost host_;
    CScriptEngine engine_;
};

// Besides SCREEN, INITIALIZE and BEGIN, the lines of a procedure map an event name to the section
// that handles it. A_CLICK first stores the event's value in FROM_A and then leaves with NEXT only
// if that value is 1. PROC_B leaves by naming PROC_C, and PROC_C ends the run.
const wchar_t kThreeProcedures[] =
    L"[KELVOR]\nSCRIPT=MAIN\n"
    L"[MAIN]\nPROC_A\nPROC_B\nPROC_C\n"
    L"[PROC_A]\nSCREEN=%SCREENDIR%\\a.ini\nCLICK=A_CLICK\n"
    L"[A_CLICK]\nLET=KEEP_VALUE\nIF=IS_ONE\nEND=NEXT\nENDIF\n"
    L"[KEEP_VALUE]\n%FROM_A%=%LPARAM%\n"
    L"[IS_ONE]\nIF=%LPARAM%,1\n"
    L"[PROC_B]\nINITIALIZE=B_INIT\nSCREEN=%SCREENDIR%\\b.ini\nBEGIN=B_BEGIN\nGO=B_GO\n"
    L"[B_INIT]\nLET=B_INIT_VARS\n"
    L"[B_INIT_VARS]\n%B_INIT%=1\n"
    L"[B_BEGIN]\nLET=B_BEGIN_VARS\n"
    L"[B_BEGIN_VARS]\n%B_BEGIN%=1\n"
    L"[B_GO]\nEND=PROC_C\n"
    L"[PROC_C]\nSCREEN=%SCREENDIR%\\c.ini\nFINISH=C_FINISH\n"
    L"[C_FINISH]\nEND=END\n";

}  // namespace

TEST_F(EngineRunTest, ThreeProceduresWalkedByEvents)
{
    // The host fills in the variables as the run starts, so SCREENDIR is known before the first
    // SCREEN line is expanded.
    host_.initVariables = [this](CScriptEngine& e) { e.Variables().SetString(L"SCREENDIR", dir_.path()); };
    Start(kThreeProcedures);
    ASSERT_TRUE(WaitForScreens(1));
    EXPECT_TRUE(engine_.PostScriptEvent(L"UNKNOWN_EVENT", L"7"));  // ignored, but LPARAM is set
    EXPECT_TRUE(engine_.PostScriptEvent(L"CLICK", L"0"));          // stays: LPARAM is not 1
    // This value passes IS_ONE, so the handler returns NEXT and PROC_B puts up the second screen.
    EXPECT_TRUE(engine_.PostScriptEvent(L"CLICK", L"1"));
    ASSERT_TRUE(WaitForScreens(2));
    EXPECT_TRUE(engine_.PostScriptEvent(L"GO", nullptr));
    ASSERT_TRUE(WaitForScreens(3));
    EXPECT_TRUE(engine_.PostScriptEvent(L"FINISH", nullptr));
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());

    const std::vector<std::wstring> expected = {dir_.file(L"a.ini"), dir_.file(L"b.ini"), dir_.file(L"c.ini")};
    EXPECT_EQ(expected, window_.Screens());
    KV4VARMACRO& vars = engine_.Variables();
    // The first click stored 0 here and the second replaced it with 1.
    EXPECT_EQ(L"1", vars.GetString(L"FROM_A"));
    EXPECT_EQ(L"1", vars.GetString(L"LPARAM"));  // the events without a value left it alone
    EXPECT_EQ(L"1", vars.GetString(L"B_INIT"));
    EXPECT_EQ(L"1", vars.GetString(L"B_BEGIN"));
    // The name of the last procedure stays set after the run.
    EXPECT_EQ(L"PROC_C", vars.GetString(L"CURRENT_PROC"));
    EXPECT_FALSE(engine_.EjectAtEnd());
    // every screen is followed by a show request
    size_t shows = 0;
    for (const auto& m : window_.Messages())
        shows += (m.message == WM_SCRIPT_SHOWWINDOW && m.wParam == 1) ? 1 : 0;
    EXPECT_EQ(3u, shows);
}

TEST_F(EngineRunTest, EndWordsGiveTheirEndCodes)
{
    struct Case { const wchar_t* word; WPARAM code; bool eject; };
    // END_CDEJECT ends with the same code as END and differs only in the eject flag.
    const Case cases[] = {
        {L"END", SCRIPT_END_NORMAL, false},          {L"REBOOT", SCRIPT_END_REBOOT, false},
        {L"REBOOT_RERUN", SCRIPT_END_REBOOT_RERUN, false}, {L"REBOOT_RESUME", SCRIPT_END_REBOOT_RESUME, false},
        {L"END_CDEJECT", SCRIPT_END_NORMAL, true},
    };
    for (const Case& c : cases) {
        // Each word gets a new window and engine, so no message, flag or end word is left over
        // from the case before.
        RecorderWindow window;
        CScriptEngine engine;
        testsupport::WriteUtf16Ini(ini_, std::wstring(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nINITIALIZE=I\n[I]\nEND=") + c.word + L"\n");
        engine.NotifyInterfaceIdle();
        ASSERT_TRUE(engine.Start(ini_, window.hwnd(), nullptr, L""));
        ASSERT_TRUE(window.WaitFor(WM_SCRIPT_END, kWait)) << c.word;
        engine.Stop();
        // The end message must be the last one of the run, which is checked once the engine has
        // stopped.
        EXPECT_EQ(c.code, window.Messages().back().wParam) << c.word;
        EXPECT_EQ(c.eject, engine.EjectAtEnd()) << c.word;
        EXPECT_EQ(0u, window.Count(WM_SCRIPT_SCREEN)) << c.word;  // INITIALIZE left before the screen
        EXPECT_EQ(c.word, engine.EndWord());
    }
}

TEST_F(EngineRunTest, UnknownProcedureEndsTheRunWithItsLogLine)
{
    LogCapture log;
    // The control words are case-sensitive: "next" is not NEXT but is looked up as a procedure
    // name, and there is none. P2 is therefore not reached.
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\nP2\n[P1]\nINITIALIZE=I\n[I]\nEND=next\n");
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());
    // Stopped first, so that the thread has written its log line and its end word before they are
    // read.
    engine_.Stop();
    EXPECT_TRUE(log.Contains(L"Procedure [next] is not found.\n")) << log.Text();
    // The word that could not be resolved is kept as the end word.
    EXPECT_EQ(L"next", engine_.EndWord());
}

// V1 tells the two visits to P1 apart. At 1 the section FIRST holds and P1 leaves with NEXT; at 2
// it leaves with p3, which finds P3 because procedure names ignore case.
TEST_F(EngineRunTest, NextPrevBeginAndNamesMoveThroughTheList)
{
    // P1 -> NEXT -> P2 -> PREV -> P1 (second visit: BEGIN would loop, so it names P3) -> P3 -> NEXT past the end
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\nP2\nP3\n"
          L"[P1]\nINITIALIZE=I1\n[I1]\nCALC=C1\nIF=FIRST\nEND=NEXT\nENDIF\nEND=p3\n[C1]\nV1=%V1%+1\n[FIRST]\nIFEQ=%V1%,1\n"
          L"[P2]\nINITIALIZE=I2\n[I2]\nEND=PREV\n"
          L"[P3]\nINITIALIZE=I3\n[I3]\nEND=NEXT\n");
    engine_.Variables().SetString(L"V1", L"0");
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());
    engine_.Stop();
    // NEXT in the last procedure of the list ends the run normally.
    EXPECT_EQ(L"NEXT", engine_.EndWord());
    EXPECT_EQ(L"2", engine_.Variables().GetString(L"V1"));
    EXPECT_EQ(L"P3", engine_.Variables().GetString(L"CURRENT_PROC"));
}

TEST_F(EngineRunTest, ProcedureWithoutScreenHidesTheWindow)
{
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nBEGIN=B\n[B]\nEND=END\n");
    EndCode();
    std::vector<UINT> seen;
    for (const auto& m : window_.Messages())
        seen.push_back(m.message);
    // There is no screen message, yet BEGIN still runs and its END finishes the run.
    const std::vector<UINT> expected = {WM_SCRIPT_ENGINESTARTED, WM_SCRIPT_SHOWWINDOW, WM_SCRIPT_END};
    EXPECT_EQ(expected, seen);
    // Index 1 is the show request in the list above, and 0 hides the window.
    EXPECT_EQ(0u, window_.Messages()[1].wParam);
}

TEST_F(EngineRunTest, StopDuringScreenWaitEndsTheThreadWithoutForce)
{
    LogCapture log;
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nSCREEN=s.ini\n");
    ASSERT_TRUE(WaitForScreens(1));
    const DWORD start = GetTickCount();
    EXPECT_TRUE(engine_.Stop());
    // A thread waiting for events must notice the stop request long before this limit. The
    // unsigned difference stays right even if the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 2000u);
    // This text would mean that the thread had been ended by force.
    EXPECT_FALSE(log.Contains(L"Thread is terminated"));
    EXPECT_FALSE(engine_.PostScriptEvent(L"CLICK", L"1"));  // no thread to take it: nothing is posted
}

TEST_F(EngineRunTest, StopDuringEndlessPauseEndsTheThreadWithoutForce)
{
    LogCapture log;
    // A pause of -1 has no end, so only Stop can break it.
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nSCREEN=s.ini\nBEGIN=B\n[B]\nPAUSE=-1\nLET=AFTER\n[AFTER]\n%AFTER%=1\n");
    ASSERT_TRUE(WaitForScreens(1));
    EXPECT_TRUE(engine_.PostScriptEvent(L"CLICK", L"1"));  // waits in the queue behind the pause
    // The screen message comes before BEGIN runs. This gives the thread time to enter the pause.
    Sleep(100);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(engine_.Stop());
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_FALSE(log.Contains(L"Thread is terminated"));
    // A pause broken by Stop must not let the rest of its section run.
    EXPECT_FALSE(engine_.Variables().IsDefined(L"AFTER"));
}

TEST_F(EngineRunTest, ResumeLoadsTheRerunFile)
{
    const std::wstring rerun = dir_.file(L"rerun.ini");
    // In a saved value \B stands for a backslash, so "D:\B" loads as D:\. RERUN names the
    // procedure to start with.
    testsupport::WriteUtf16Ini(rerun, L"[BEGIN]\nRERUN=P2\n[VARIABLE]\nSAVED=\"D:\\B\"\nSCREENWIDTH=\"1\"\n");
    int screenCalls = 0;
    host_.initVariables = [](CScriptEngine& e) { e.Variables().SetString(L"FRESH", L"1"); };
    // The lambda refers to a local of this test, so the engine must be stopped before the test
    // returns.
    host_.setScreenVariables = [&screenCalls](CScriptEngine& e) {
        ++screenCalls;
        e.Variables().SetString(L"SCREENWIDTH", L"1024");
    };
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\nP2\n[P1]\nINITIALIZE=I\n[P2]\nINITIALIZE=I\n[I]\nEND=END\n", rerun);
    EndCode();
    engine_.Stop();
    KV4VARMACRO& vars = engine_.Variables();
    EXPECT_EQ(L"D:\\", vars.GetString(L"SAVED"));
    // The saved width of 1 is replaced because the host sets the screen variables after the file
    // has been loaded.
    EXPECT_EQ(L"1024", vars.GetString(L"SCREENWIDTH"));
    EXPECT_EQ(L"1", vars.GetString(L"REBOOT_RUN"));
    EXPECT_FALSE(vars.IsDefined(L"FRESH"));  // replaced by the saved variables
    // The run began at P2 and did not pass through P1.
    EXPECT_EQ(L"P2", vars.GetString(L"CURRENT_PROC"));
    EXPECT_EQ(1, screenCalls);
}

TEST_F(EngineRunTest, ResumeWithoutRerunFileKeepsTheVariables)
{
    host_.initVariables = [](CScriptEngine& e) { e.Variables().SetString(L"FRESH", L"1"); };
    // The path is given but the file does not exist. The run still counts as a resume, yet it
    // starts with the first procedure and keeps the variables from the host.
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\n[P1]\nINITIALIZE=I\n[I]\nEND=END\n", dir_.file(L"missing.ini"));
    EndCode();
    engine_.Stop();
    EXPECT_EQ(L"1", engine_.Variables().GetString(L"FRESH"));
    EXPECT_EQ(L"1", engine_.Variables().GetString(L"REBOOT_RUN"));
    EXPECT_EQ(L"P1", engine_.Variables().GetString(L"CURRENT_PROC"));
}

TEST_F(EngineRunTest, RemoveAllMessageDropsPendingEvents)
{
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\n[P1]\nSCREEN=s.ini\nLATE=SET_LATE\nFLUSH=DO_FLUSH\nDONE=FINISH\n"
          L"[SET_LATE]\nLET=L\n[L]\n%LATE%=1\n[DO_FLUSH]\nPAUSE=300\nREMOVEALLMESSAGE\n[FINISH]\nEND=END\n");
    ASSERT_TRUE(WaitForScreens(1));
    // The handler pauses for 300 ms and then empties the queue. LATE is posted about 100 ms in,
    // and so is dropped.
    EXPECT_TRUE(engine_.PostScriptEvent(L"FLUSH", nullptr));
    Sleep(100);  // the flush section is pausing now
    EXPECT_TRUE(engine_.PostScriptEvent(L"LATE", L"x"));
    // Waits until the queue has been emptied, at about 300 ms. A DONE posted earlier would be
    // dropped too, and the run would not end.
    Sleep(400);
    EXPECT_TRUE(engine_.PostScriptEvent(L"DONE", nullptr));
    EndCode();
    EXPECT_FALSE(engine_.Variables().IsDefined(L"LATE"));
    // LATE is the only event here with a value, so an undefined LPARAM shows that it was not even
    // taken up as an unknown event.
    EXPECT_FALSE(engine_.Variables().IsDefined(L"LPARAM"));
}

TEST_F(EngineRunTest, EventsBeforeTheScreenAreDroppedAndDuringBeginKept)
{
    // Posted while the engine thread is blocked in its start message: queued before the screen.
    window_.OnMessage([this](const enginetest::RecordedMessage& m) {
        if (m.message == WM_SCRIPT_ENGINESTARTED)
            engine_.PostScriptEvent(L"EARLY", L"early");
    });
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\n[P1]\nSCREEN=s.ini\nBEGIN=B\nEARLY=SET_EARLY\nDURING=SET_DURING\n"
          L"DONE=FINISH\n[B]\nPAUSE=300\n[SET_EARLY]\nLET=E\n[E]\n%EARLY%=1\n[SET_DURING]\nLET=D\n[D]\n%DURING%=1\n"
          L"[FINISH]\nEND=END\n");
    ASSERT_TRUE(WaitForScreens(1));
    // The screen has been shown, so the queue was already emptied. This event waits behind the 300
    // ms pause and is handled after BEGIN.
    EXPECT_TRUE(engine_.PostScriptEvent(L"DURING", L"during"));  // BEGIN is pausing
    EXPECT_TRUE(engine_.PostScriptEvent(L"DONE", nullptr));
    EndCode();
    // The procedure does have a handler for EARLY, so only the dropped event explains why the
    // variable is missing.
    EXPECT_FALSE(engine_.Variables().IsDefined(L"EARLY"));
    EXPECT_EQ(L"1", engine_.Variables().GetString(L"DURING"));
    EXPECT_EQ(L"during", engine_.Variables().GetString(L"LPARAM"));
}

TEST_F(EngineRunTest, ScriptWaitsUntilTheInterfaceIsIdle)
{
    testsupport::WriteUtf16Ini(ini_, L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nINITIALIZE=I\n[I]\nEND=END\n");
    // Called directly because the Start helper would announce the idle interface.
    ASSERT_TRUE(engine_.Start(ini_, window_.hwnd(), nullptr, L""));
    Sleep(300);
    // Not even the message that the engine has started may arrive before the interface is idle.
    EXPECT_EQ(0u, window_.Messages().size());
    engine_.NotifyInterfaceIdle();
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());
}

TEST_F(EngineRunTest, StopBeforeTheInterfaceIsIdleSendsNothing)
{
    testsupport::WriteUtf16Ini(ini_, L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nINITIALIZE=I\n[I]\nEND=END\n");
    ASSERT_TRUE(engine_.Start(ini_, window_.hwnd(), nullptr, L""));
    const DWORD start = GetTickCount();
    // Stop must also wake a thread that is still waiting for the interface.
    EXPECT_TRUE(engine_.Stop());
    EXPECT_LT(GetTickCount() - start, 2000u);
    // Such a run reports neither its start nor its end.
    EXPECT_EQ(0u, window_.Messages().size());
}

TEST_F(EngineRunTest, SavedVariablesComeBackOnResume)
{
    const std::wstring rerun = dir_.file(L"resume\\rerun.ini");
    {
        // The scope ends this engine before the resumed run starts, so the values can pass only
        // through the file.
        CScriptEngine earlier;
        earlier.Variables().SetString(L"INSTALLDIR", L"D:\\");
        // Quotes and a line break would damage a plain profile line, so they must survive being
        // saved and loaded.
        earlier.Variables().SetString(L"NOTE", L"say \"hi\"\nbye");
        earlier.Variables().SetString(L"PXPSD", L"secret");
        ASSERT_TRUE(earlier.Variables().SaveSection(L"VARIABLE", rerun));
    }
    WritePrivateProfileStringW(L"BEGIN", L"RERUN", L"P2", rerun.c_str());  // keeps the file's UTF-16
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\nP2\n[P1]\nINITIALIZE=I\n[P2]\nINITIALIZE=I\n[I]\nEND=END\n", rerun);
    EndCode();
    engine_.Stop();
    EXPECT_EQ(L"D:\\", engine_.Variables().GetString(L"INSTALLDIR"));
    EXPECT_EQ(L"say \"hi\"\nbye", engine_.Variables().GetString(L"NOTE"));
    // This variable is set before saving but must not come back with the others.
    EXPECT_FALSE(engine_.Variables().IsDefined(L"PXPSD"));
    EXPECT_EQ(L"P2", engine_.Variables().GetString(L"CURRENT_PROC"));
}

namespace {

// Takes the place of the detection loop: it stores what it was given in one variable and returns
// END as the procedure's end word.
std::wstring DetectionStandIn(const std::wstring&, const std::wstring& procedure, CScriptEngine& engine,
                              const std::wstring& screen, const std::wstring& begin)
{
    engine.Variables().SetString(L"DETECT_ARGS", procedure + L"|" + screen + L"|" + begin);
    return L"END";
}

}  // namespace

TEST_F(EngineRunTest, DetectionProcedureRunsTheRegisteredLoop)
{
    // The registration outlives the engine, so the previous loop is kept and put back below once
    // the thread has stopped.
    const DetectionLoop previous = RegisterDetectionLoop(DetectionStandIn);
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nInstall_DetectPrinter_Proc\n[Install_DetectPrinter_Proc]\nSCREEN=d.ini\n"
          L"BEGIN=DB\n");
    EndCode();
    engine_.Stop();
    RegisterDetectionLoop(previous);
    EXPECT_EQ(L"Install_DetectPrinter_Proc|d.ini|DB", engine_.Variables().GetString(L"DETECT_ARGS"));
    // The screen is handed to the loop, and the engine itself does not show it.
    EXPECT_EQ(0u, window_.Count(WM_SCRIPT_SCREEN));
    EXPECT_EQ(0u, engine_.ThreadId());
    EXPECT_FALSE(engine_.ThreadRunning());
}

TEST(EngineLifetime, WorkFoldersAreDeletedUnlessAnEmergencyRebootKeepsThem)
{
    for (const wchar_t* emergency : {L"0", L"1"}) {
        std::vector<std::wstring> deleted;
        {
            // The list and the host are declared before the engine, because the engine's
            // destructor reports the folders to them at the end of this scope.
            enginetest::TestEngineHost host;
            host.deleteFolder = [&deleted](const std::wstring& folder) { deleted.push_back(folder); };
            CScriptEngine engine;
            // a start with no thread work is enough
            enginetest::RecorderWindow window;
            testsupport::TempDir dir;
            testsupport::WriteUtf16Ini(dir.file(L"k.ini"), L"[KELVOR]\nSCRIPT=NONE\n");
            engine.NotifyInterfaceIdle();
            ASSERT_TRUE(engine.Start(dir.file(L"k.ini"), window.hwnd(), nullptr, L""));
            ASSERT_TRUE(window.WaitFor(WM_SCRIPT_END, kWait));
            // The window is declared after the engine and so destroyed before it, which is why the
            // thread must be finished here.
            engine.Stop();
            engine.appDownloadFolder = L"C:\\work\\app";
            engine.appXmlDownloadFolder = L"C:\\work\\appxml";
            engine.Variables().SetString(L"EMERGENCYREBOOT", emergency);
        }
        if (emergency[0] == L'0') {
            // The folders are reported in this order when EMERGENCYREBOOT is 0. With 1 none is
            // reported.
            const std::vector<std::wstring> expected = {L"C:\\work\\app", L"C:\\work\\appxml"};
            EXPECT_EQ(expected, deleted);
        } else {
            EXPECT_TRUE(deleted.empty());
        }
    }
}

TEST_F(EngineRunTest, NextThenPrevWalksBetweenTwoScreens)
{
    // The list of procedures may also be written as keys with an empty value, such as FIRST=.
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nFIRST=\nSECOND=\n"
          L"[FIRST]\nSCREEN=first.ini\nNEXT_EVENT=ON_NEXT\nEND_EVENT=ON_END\n[ON_NEXT]\nEND=NEXT\n[ON_END]\nEND=END\n"
          L"[SECOND]\nSCREEN=second.ini\nBEGIN=SECOND_BEGIN\nBACK_EVENT=ON_BACK\n"
          L"[SECOND_BEGIN]\nLET=REC\n[REC]\n%SEEN_SECOND%=1\n[ON_BACK]\nEND=PREV\n");
    ASSERT_TRUE(WaitForScreens(1));
    EXPECT_TRUE(engine_.PostScriptEvent(L"NEXT_EVENT", L"1"));
    ASSERT_TRUE(WaitForScreens(2));
    EXPECT_TRUE(engine_.PostScriptEvent(L"BACK_EVENT", L"1"));
    // PREV shows the first screen again, which makes three screen messages from two procedures.
    ASSERT_TRUE(WaitForScreens(3));
    EXPECT_TRUE(engine_.PostScriptEvent(L"END_EVENT", L"1"));
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());
    const std::vector<std::wstring> expected = {L"first.ini", L"second.ini", L"first.ini"};
    EXPECT_EQ(expected, window_.Screens());
    EXPECT_EQ(L"1", engine_.Variables().GetString(L"SEEN_SECOND"));
}

namespace {

ULONGLONG ProcessCpuMilliseconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME is a 64-bit count of 100 ns units in two halves. 10000 of them make one
    // millisecond, so 5000000 units are 500 ms.
    auto value = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (value(kernel) + value(user)) / 10000;
}

}  // namespace

TEST_F(EngineRunTest, PauseWithPendingEventsDoesNotSpin)
{
    Start(L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP\n[P]\nSCREEN=s.ini\nHOLD=H\nDONE=D\n[H]\nPAUSE=600\n[D]\nEND=END\n");
    ASSERT_TRUE(WaitForScreens(1));
    EXPECT_TRUE(engine_.PostScriptEvent(L"HOLD", nullptr));
    // Lets the HOLD handler enter its 600 ms pause, so that the 400 ms measured below lie inside
    // it.
    Sleep(50);
    EXPECT_TRUE(engine_.PostScriptEvent(L"PENDING", L"x"));  // waits in the queue during the pause
    const ULONGLONG before = ProcessCpuMilliseconds();
    Sleep(400);
    const ULONGLONG used = ProcessCpuMilliseconds() - before;
    // The time covers every thread of the process. A thread that kept polling would use up most of
    // the 400 ms.
    EXPECT_LT(used, 200u) << "the pause must block, not poll";
    EXPECT_TRUE(engine_.PostScriptEvent(L"DONE", nullptr));
    EXPECT_EQ(static_cast<WPARAM>(SCRIPT_END_NORMAL), EndCode());
    // PENDING has no handler, but its value is still stored. The pause therefore left it in the
    // queue, and DONE, posted without a value, did not change it.
    EXPECT_EQ(L"x", engine_.Variables().GetString(L"LPARAM"));
}

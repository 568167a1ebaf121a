// The dispatcher: IF blocks, GOSUB, END, PAUSE, argument rules, window requests and log texts.
#include <gtest/gtest.h>

#include "action_dispatch.h"
#include "engine_fixture.h"
#include "ini_cache.h"
#include "engine_protocol.h"
#include "keywords.h"
#include "script_engine.h"
#include "variables.h"

using enginetest::LogCapture;

namespace {

// Each test calls ExecuteAction on its own thread, so variables and log can be checked as soon as
// Run returns. Only the window test starts the engine thread, and it stops it again before it uses
// Run.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { script_ = dir_.file(L"Kelvor4.ini"); }
    std::wstring Run(const std::wstring& sections, const std::wstring& section = L"MAIN")
    {
        // Each Run rewrites the same path. Without the Clear that follows, a second Run in one
        // test could still be answered from the sections of the first.
        testsupport::WriteUtf16Ini(script_, sections);
        engine_.IniCache().Clear();
        return ExecuteAction(engine_, script_, section);
    }
    // Builds the prefix the dispatcher puts before its messages about a line, such as
    // "[<script>,MAIN] ".
    std::wstring Where(const std::wstring& section = L"MAIN") const { return L"[" + script_ + L"," + section + L"] "; }
    testsupport::TempDir dir_;
    std::wstring script_;
    CScriptEngine engine_;
};

// Records the calls of the actions a test hands to it, and restores the slots afterwards.
struct CallRecorder {
    // The list is static because Handler has no recorder object to reach. All recorders therefore
    // share it, and a new one empties it, so two must not be in use together.
    static std::vector<ActionCall>& Calls()
    {
        static std::vector<ActionCall> calls;
        return calls;
    }
    static void Handler(CScriptEngine&, const ActionCall& call) { Calls().push_back(call); }
    explicit CallRecorder(std::initializer_list<int> ids)
    {
        Calls().clear();
        // RegisterActionHandler returns the handler it replaces, which is kept for the destructor.
        // List an id only once: restoring runs front to back, so a repeated id would end with
        // Handler still in its slot.
        for (int id : ids)
            saved.emplace_back(id, RegisterActionHandler(id, Handler));
    }
    ~CallRecorder()
    {
        for (auto& [id, handler] : saved)
            RegisterActionHandler(id, handler);
    }
    std::vector<std::pair<int, ActionHandler>> saved;
};

}  // namespace

TEST_F(DispatchTest, IfElseEndifBlocks)
{
    // The capture must exist before Run, since it reads only what is logged after its
    // construction.
    LogCapture log;
    Run(L"[MAIN]\nIF=FALSE\nLOG=a-line\nELSE\nLOG=b-line\nENDIF\nIF=TRUE\nIF=FALSE\nENDIF\nLOG=c-line\n"
        L"IF\nLOG=d-line\n");
    const std::wstring text = log.Text();
    EXPECT_EQ(std::wstring::npos, text.find(L"a-line"));
    EXPECT_NE(std::wstring::npos, text.find(L"b-line"));
    EXPECT_NE(std::wstring::npos, text.find(L"c-line"));  // the single ENDIF closed both IFs
    EXPECT_NE(std::wstring::npos, text.find(L"d-line"));  // IF without argument changes nothing
}

TEST_F(DispatchTest, IfUsesConditionSectionsOfTheScript)
{
    engine_.Variables().SetString(L"MODE", L"b");
    // The value of IF names a section of the same script. ISA compares "b" with "a" and fails, so
    // the ELSE branch runs SETB and R becomes b.
    Run(L"[MAIN]\nIF=ISA\nLET=SETA\nELSE\nLET=SETB\nENDIF\n[ISA]\nIF=%MODE%,a\n[SETA]\n%R%=a\n[SETB]\n%R%=b\n");
    EXPECT_EQ(L"b", engine_.Variables().GetString(L"R"));
}

TEST_F(DispatchTest, GosubResultDoesNotEndTheSection)
{
    // END=NEXT leaves SUB at once, so NEVER is not run. MAIN goes on with LET=AFTER, and NEXT is
    // still what MAIN returns.
    const std::wstring result =
        Run(L"[MAIN]\nGOSUB=SUB\nLET=AFTER\n[SUB]\nEND=NEXT\nLET=NEVER\n[AFTER]\n%AFTER%=1\n[NEVER]\n%NEVER%=1\n");
    EXPECT_EQ(L"NEXT", result);
    EXPECT_EQ(L"1", engine_.Variables().GetString(L"AFTER"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"NEVER"));
}

TEST_F(DispatchTest, EndReturnsItsArgumentExpandedAgain)
{
    // Two rounds of expansion are needed: %NEXTPROC% gives %TARGET%, and that gives PROC_B.
    engine_.Variables().SetString(L"NEXTPROC", L"%TARGET%");
    engine_.Variables().SetString(L"TARGET", L"PROC_B");
    EXPECT_EQ(L"PROC_B", Run(L"[MAIN]\nEND=%NEXTPROC%\nEND=OTHER\n"));
    // A bare END also leaves the section, with an empty result.
    EXPECT_EQ(L"", Run(L"[MAIN]\nEND\nEND=OTHER\n"));
    // After a GOSUB a bare END does not reset the result: the X from S is returned.
    EXPECT_EQ(L"X", Run(L"[MAIN]\nGOSUB=S\nEND\n[S]\nEND=X\n"));
}

TEST_F(DispatchTest, GosubDepthIsLimited)
{
    LogCapture log;
    engine_.Variables().SetString(L"N", L"0");
    Run(L"[MAIN]\nGOSUB=LOOP\n[LOOP]\nCALC=COUNT\nGOSUB=LOOP\n[COUNT]\nN=%N%+1\n");
    // CALC comes before the nested GOSUB, so N counts the LOOP levels entered. With a limit of 4,
    // N would be 3 and the fourth GOSUB would be refused and logged.
    EXPECT_EQ(static_cast<DWORD>(kMaxGosubDepth - 1), engine_.Variables().GetUInt(L"N"));
    EXPECT_TRUE(log.Contains(L"GOSUB LOOP is nested too deeply")) << log.Text();
}

TEST_F(DispatchTest, LogTextsOfBadLines)
{
    LogCapture log;
    const std::wstring result = Run(L"[MAIN]\nIF=FALSE\nLETT=hidden\nENDIF\nLETT=x\nMKDIR\nMKDIR=C:\\x\nINITITEM=a,b\n"
                                    L"GOSUB=NOSECTION\n;LOG=comment\nLOG=still-running\n");
    EXPECT_EQ(L"", result);
    const std::wstring text = log.Text();
    // Lines inside a false IF are not even checked for a valid action name.
    EXPECT_EQ(std::wstring::npos, text.find(L"hidden"));
    EXPECT_NE(std::wstring::npos, text.find(Where() + L"LETT is NOT valid action.\n")) << text;
    EXPECT_NE(std::wstring::npos, text.find(Where() + L"MKDIR has no parameter.\n"));
    // MKDIR is a known name, so with a value it is reported as not available, not as an invalid
    // action.
    EXPECT_NE(std::wstring::npos, text.find(Where() + L"MKDIR is not available.\n"));
    // INITITEM accepts a single field, as ArgumentRules shows. Two fields get the same text as a
    // missing value.
    EXPECT_NE(std::wstring::npos, text.find(Where() + L"INITITEM has no parameter.\n"));
    // A GOSUB to an absent section is logged and leaves the result empty, and the lines after it
    // still run.
    EXPECT_NE(std::wstring::npos, text.find(L"ExecuteAction[" + script_ + L",NOSECTION] is not found.\n"));
    EXPECT_EQ(std::wstring::npos, text.find(L"comment"));
    EXPECT_NE(std::wstring::npos, text.find(L"still-running"));
}

TEST_F(DispatchTest, ArgumentRules)
{
    // The recorder stands in for the real handlers, so DELETE_FOLDER and the dialogs have no
    // effect here.
    CallRecorder recorder({ACT_OPEN, ACT_SETWINDOWZPOS, ACT_TIMER, ACT_DELETE_FOLDER, ACT_APPDOWNLOADDLG,
                           ACT_INITITEM, ACT_ERASEITEM, ACT_ITEMINFO, ACT_INITPROGRESS, ACT_PROGRESS, ACT_SETFOCUS,
                           ACT_UPDATEPROGRESSDLG, ACT_SELECTFOLDER});
    // ONCE shows how often an argument is expanded: "%TWICE%" in a recorded call means one round,
    // "done" means two.
    engine_.Variables().SetString(L"ONCE", L"%TWICE%");
    engine_.Variables().SetString(L"TWICE", L"done");
    engine_.Variables().SetString(L"OTHERFILE", L"%TWICE%.ini");
    Run(L"[MAIN]\nOPEN=%ONCE%\nSETWINDOWZPOS=%ONCE%\nTIMER=%ONCE%\nDELETE_FOLDER=%ONCE%\nAPPDOWNLOADDLG=FALSE\n"
        L"APPDOWNLOADDLG=TRUE\nINITITEM=%ONCE%\nERASEITEM=%ONCE%\nITEMINFO=%ONCE%\nITEMINFO=S,%OTHERFILE%\n"
        L"INITPROGRESS=x\nINITPROGRESS=x,%OTHERFILE%\nPROGRESS\nPROGRESS=%ONCE%\nSETFOCUS\nSETFOCUS=%ONCE%\n"
        L"UPDATEPROGRESSDLG=%ONCE%\nSELECTFOLDER\n");
    struct Expected { int id; const wchar_t* argument; std::wstring file; int condition; };
    // Rows follow the script lines, but 18 lines give 16 calls: PROGRESS and SETFOCUS without a
    // value make none, while a bare SELECTFOLDER does. For ITEMINFO and INITPROGRESS a second
    // field names the file, expanded twice to done.ini; without it the script itself is passed.
    // APPDOWNLOADDLG turns its value into the condition and leaves the argument empty.
    const Expected expected[] = {
        {ACT_OPEN, L"done", script_, 0},
        {ACT_SETWINDOWZPOS, L"%TWICE%", L"", 0},
        {ACT_TIMER, L"%TWICE%", script_, 0},
        {ACT_DELETE_FOLDER, L"done", L"", 0},
        {ACT_APPDOWNLOADDLG, L"", L"", 0},
        {ACT_APPDOWNLOADDLG, L"", L"", 1},
        {ACT_INITITEM, L"", script_, 0},
        {ACT_ERASEITEM, L"done", script_, 0},
        {ACT_ITEMINFO, L"done", script_, 0},
        {ACT_ITEMINFO, L"S", L"done.ini", 0},
        {ACT_INITPROGRESS, L"", script_, 0},
        {ACT_INITPROGRESS, L"", L"done.ini", 0},
        {ACT_PROGRESS, L"%TWICE%", L"", 0},
        {ACT_SETFOCUS, L"done", L"", 0},
        {ACT_UPDATEPROGRESSDLG, L"", L"", 0},
        {ACT_SELECTFOLDER, L"", L"", 0},
    };
    const std::vector<ActionCall>& calls = CallRecorder::Calls();
    // This must be fatal: the loop indexes expected by the number of calls and would read past its
    // end if there were more.
    ASSERT_EQ(sizeof expected / sizeof expected[0], calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(expected[i].id, calls[i].id) << i;
        EXPECT_EQ(expected[i].argument, calls[i].argument) << i;
        EXPECT_EQ(expected[i].file, calls[i].file) << i;
        EXPECT_EQ(expected[i].condition != 0, calls[i].condition) << i;
    }
}

TEST_F(DispatchTest, GetStringFromListNeedsThreeArguments)
{
    // The quotes keep "a,b,c" together as one field. The index counts from 0, so 1 picks b.
    Run(L"[MAIN]\nGETSTRING_FROMLIST=OUT,x\nGETSTRING_FROMLIST=OUT2,\"a,b,c\",1\n");
    EXPECT_FALSE(engine_.Variables().IsDefined(L"OUT"));
    EXPECT_EQ(L"b", engine_.Variables().GetString(L"OUT2"));
}

TEST_F(DispatchTest, PauseSleepsTheGivenMilliseconds)
{
    const DWORD start = GetTickCount();
    // Numbers may be hexadecimal: 0x96 is 150 ms.
    Run(L"[MAIN]\nPAUSE=0x96\n");
    // The bound lies 10 ms under the pause because GetTickCount advances in coarse steps.
    EXPECT_GE(GetTickCount() - start, 140u);
}

TEST_F(DispatchTest, WindowRequestsGoToTheMainWindow)
{
    enginetest::RecorderWindow window;
    testsupport::WriteUtf16Ini(script_, L"[KELVOR]\nSCRIPT=NONE\n");
    engine_.NotifyInterfaceIdle();
    // The engine gets its main window only through Start, so a run without procedures comes first.
    // Its thread is ended before Run drives the dispatcher from this thread.
    ASSERT_TRUE(engine_.Start(script_, window.hwnd(), nullptr, L""));
    ASSERT_TRUE(window.WaitFor(WM_SCRIPT_END, 5000));  // the run ends at once: no procedures
    ASSERT_TRUE(engine_.WaitForThreadEnd(5000));
    engine_.Stop();
    CallRecorder recorder({ACT_GETPROXY_INFO});
    Run(L"[MAIN]\nREDRAW\nPORTSELECT\nANIMATION=TRUE\nANIMATION=FALSE\nANIMATION\nGETPROXY_INFO=x\nCONNECT_CDC=x\n");
    std::vector<std::pair<UINT, WPARAM>> seen;
    // The messages are read without waiting, so each request must have been handled by the window
    // before ExecuteAction returns.
    for (const auto& m : window.Messages())
        seen.emplace_back(m.message, m.wParam);
    // The first two entries come from the empty run. ANIMATION without a value sends nothing, and
    // the last two script lines add one show request between them.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SCRIPT_ENGINESTARTED, 0}, {WM_SCRIPT_END, 0},       {WM_SCRIPT_REDRAW, 0},    {WM_SCRIPT_PORTSELECT, 0},
        {WM_SCRIPT_ANIMATION, 1},     {WM_SCRIPT_ANIMATION, 0}, {WM_SCRIPT_SHOWWINDOW, 1},
    };
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(1u, CallRecorder::Calls().size());
}

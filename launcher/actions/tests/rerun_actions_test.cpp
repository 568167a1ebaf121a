// The procedure a rerun starts with.
#include <gtest/gtest.h>
#include "rerun_actions.h"

namespace {

// One BEGIN word, the procedure it is used from and the expected outcome. The procedure is
// compared only where save is true, so the empty names in the other cases are not checked.
struct StartCase {
    const wchar_t* begin;
    const wchar_t* current;
    bool save;
    const wchar_t* procedure;
};

class RerunStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RerunStart, ResolvedAgainstTheMainScript)
{
    const std::vector<std::wstring> main = {L"WELCOME_PROC", L"INSTALL_PROC", L"FINISH_PROC"};
    const StartCase& c = GetParam();
    const rerun::RerunStart start = rerun::ResolveRerunStart(c.begin, c.current, main);
    EXPECT_EQ(c.save, start.save) << c.begin << " from " << c.current;
    if (c.save) {
        EXPECT_EQ(c.procedure, start.procedure);
    }
}

// NEXT and PREV step through the main list: from INSTALL_PROC they give FINISH_PROC and
// WELCOME_PROC. The current name matches in either case, but the word does not: lower-case next is
// taken as a procedure name. A step past either end, or from an unlisted or empty name, saves
// nothing. THIS without a current procedure is kept as the plain word.
INSTANTIATE_TEST_SUITE_P(
    Words, RerunStart,
    ::testing::Values(StartCase{L"THIS", L"INSTALL_PROC", true, L"INSTALL_PROC"},
                      StartCase{L"NEXT", L"INSTALL_PROC", true, L"FINISH_PROC"},
                      StartCase{L"PREV", L"INSTALL_PROC", true, L"WELCOME_PROC"},
                      StartCase{L"NEXT", L"install_proc", true, L"FINISH_PROC"},
                      StartCase{L"NEXT", L"FINISH_PROC", false, L""},
                      StartCase{L"PREV", L"WELCOME_PROC", false, L""},
                      StartCase{L"NEXT", L"UNLISTED_PROC", false, L""},
                      StartCase{L"PREV", L"", false, L""},
                      StartCase{L"FINISH_PROC", L"INSTALL_PROC", true, L"FINISH_PROC"},
                      StartCase{L"next", L"INSTALL_PROC", true, L"next"},
                      StartCase{L"THIS", L"", true, L"THIS"}));

}  // namespace

// ---------------------------------------------------------------- SAVERERUN, DELETERERUN, resume

#include "engine_protocol.h"
#include "machine_table.h"
#include "resume_record.h"
#include "script_window_fixture.h"
#include "variables.h"

namespace {

// MAIN lists the procedures in running order, which is what NEXT and PREV count along: from P1 the
// next is P2, and P1 has none before it.
constexpr wchar_t kProcedures[] = L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\nP2\n";

// The key below the launcher's real record path that belongs to this rerun file, so the tests read
// the same place that the actions write.
std::wstring RecordOf(const std::wstring& rerun)
{
    return resume::RecordKey(resume::kRecordKeyPath, rerun);
}

// Save runs SAVERERUN in a first engine, leaving a file and a registry record; Resumed then starts
// a second engine from the two. The tests change or remove one of them in between and look at what
// still comes back.
class RerunTest : public actionstest::ScriptWindowTest {
protected:
    void SetUp() override
    {
        ScriptWindowTest::SetUp();
        DeleteRecords();
        window_.OnMessage([this](const enginetest::RecordedMessage& m) {
            // Both messages carry the path of the rerun file in lParam. It is copied here, while
            // the message is being handled, because the pointer need not stay valid afterwards.
            if (m.message == WM_SCRIPT_SAVERESUME || m.message == WM_SCRIPT_RESUMEREADY)
                paths_.push_back(reinterpret_cast<const wchar_t*>(m.lParam));
        });
    }
    void TearDown() override
    {
        // The base class stops the engine first, so no script can write a record after the
        // cleanup.
        ScriptWindowTest::TearDown();
        DeleteRecords();
    }
    // Only this test's: other test processes keep records of their own files there.
    void DeleteRecords() const
    {
        // The record lies in the machine's hive with administrator rights and in the user's
        // without them, so both are cleared.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            resume::DeleteRecordOf(root, resume::kRecordKeyPath, File());
    }
    // P1 saves with the given BEGIN word; the variables of a first run.
    void Save(const std::wstring& begin, const std::wstring& procedure = L"P1")
    {
        // The values are picked for what a quoted INI line easily damages: a trailing backslash,
        // double quotes, both kinds of quotes, line breaks. PXPSD is there to be left out of the
        // file.
        engine_.Variables().SetString(L"PATH_VAR", L"C:\\Program Files\\Demo\\");
        engine_.Variables().SetString(L"QUOTED", L"say \"hi\"");
        engine_.Variables().SetString(L"BOTH_QUOTES", L"it's \"C:\\x\\'\"");
        engine_.Variables().SetString(L"LINES", L"one\r\ntwo\\three");
        engine_.Variables().SetString(L"PXPSD", L"proxy secret");
        const std::wstring save = L"[SAVE]\nSAVERERUN=S\nEND=END\n[S]\nFILE=" + File() + L"\nBEGIN=" + begin + L"\n";
        // Only the chosen procedure runs SAVE. The other runs NOTHING, whose END=NEXT passes on,
        // so for P2 the script walks through P1 first and saves from the last procedure.
        RunScript(std::wstring(kProcedures) + L"[P1]\nINITIALIZE=" + (procedure == L"P1" ? L"SAVE" : L"NOTHING") +
                  L"\n[P2]\nINITIALIZE=" + (procedure == L"P2" ? L"SAVE" : L"NOTHING") + L"\n[NOTHING]\nEND=NEXT\n" +
                  save);
    }
    std::wstring File() const { return dir_.file(L"work\\check\\DCDCheck.ini"); }
    std::wstring FileText() const { return testsupport::ReadUtf16(File()); }
    std::vector<std::wstring> paths_;
};

// The second start: a fresh engine resumes from the file with what the record of this launcher
// (resume::RecordRoot) allows.
struct Resumed {
    testsupport::TempDir dir{L"kvresumed"};
    enginetest::RecorderWindow window;
    enginetest::TestEngineHost host;
    // Declared last and therefore destroyed first, while the window it sends its messages to still
    // exists.
    CScriptEngine engine;
    explicit Resumed(const std::wstring& rerun)
    {
        resume::SavedRerun record;
        // Without a readable record the host keeps its own acceptance rules; the two functions
        // below are installed only when there is something to compare with.
        const bool recorded = resume::ReadRecord(resume::RecordRoot(), RecordOf(rerun), record);
        if (recorded) {
            // The record is captured by value, since the functions are called after this
            // constructor's local has gone.
            host.acceptRerunVariable = [record](const std::wstring& n, const std::wstring& v) {
                return record.Holds(n, v);
            };
            host.acceptRerunStart = [record](const std::wstring& p) { return record.BeginsWith(p); };
        }
        const std::wstring ini = dir.file(L"Kelvor4.ini");
        // Each procedure writes its own name to REACHED and ends the run, so REACHED tells where
        // the resumed script really started.
        testsupport::WriteUtf16Ini(ini, std::wstring(kProcedures) +
                                            L"[P1]\nINITIALIZE=R1\n[P2]\nINITIALIZE=R2\n[R1]\nLET=L1\nEND=END\n"
                                            L"[R2]\nLET=L2\nEND=END\n[L1]\n%REACHED%=P1\n[L2]\n%REACHED%=P2\n");
        engine.NotifyInterfaceIdle();
        // The last argument is what makes this start a resume; with an empty path the same call is
        // an ordinary start.
        EXPECT_TRUE(engine.Start(ini, window.hwnd(), GetModuleHandleW(nullptr), rerun));
        EXPECT_TRUE(window.WaitFor(WM_SCRIPT_END, 20000));
    }
    bool Defined(const wchar_t* name) { return engine.Variables().IsDefined(name); }
    std::wstring Var(const wchar_t* name) { return engine.Variables().GetString(name); }
};

TEST_F(RerunTest, SavedVariablesComeBackAtTheNextProcedureWithoutTheSecret)
{
    Save(L"NEXT");
    ASSERT_EQ(1u, Sent(WM_SCRIPT_DELETECHECKDIR).size());
    ASSERT_EQ(2u, paths_.size()) << "SAVERESUME, then the registration once the file is written";
    EXPECT_EQ(File(), paths_[0]);
    EXPECT_EQ(File(), paths_[1]);
    const std::vector<enginetest::RecordedMessage> all = window_.Messages();
    // Gives the place of the first such message, or the size of the list if it never came. A
    // missing message therefore cannot pass as the earlier of two.
    auto at = [&](UINT message) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].message == message)
                return i;
        return all.size();
    };
    EXPECT_LT(at(WM_SCRIPT_DELETECHECKDIR), at(WM_SCRIPT_SAVERESUME));
    EXPECT_LT(at(WM_SCRIPT_SAVERESUME), at(WM_SCRIPT_RESUMEREADY));
    const std::string bytes = testsupport::ReadBytes(File());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2)) << "created as UTF-16LE with its mark";
    EXPECT_EQ(std::wstring::npos, FileText().find(L"PXPSD"));
    EXPECT_EQ(std::wstring::npos, FileText().find(L"proxy secret"));
    wchar_t begin[32] = {};
    // NEXT is resolved when saving: the file names P2 itself, so the resume does not need to know
    // which procedure was current.
    GetPrivateProfileStringW(L"BEGIN", L"RERUN", L"", begin, 32, File().c_str());
    EXPECT_STREQ(L"P2", begin);

    Resumed next(File());
    EXPECT_EQ(L"P2", next.Var(L"REACHED"));
    EXPECT_EQ(L"C:\\Program Files\\Demo\\", next.Var(L"PATH_VAR")) << "a trailing backslash survives";
    EXPECT_EQ(L"say \"hi\"", next.Var(L"QUOTED"));
    EXPECT_EQ(L"it's \"C:\\x\\'\"", next.Var(L"BOTH_QUOTES")) << "read back whole, so the record takes it";
    EXPECT_EQ(L"one\r\ntwo\\three", next.Var(L"LINES"));
    EXPECT_EQ(L"1", next.Var(L"REBOOT_RUN"));
    EXPECT_FALSE(next.Defined(L"PXPSD"));
}

TEST_F(RerunTest, ChangedFileRestoresOnlyWhatWasSaved)
{
    Save(L"NEXT");
    enginetest::LogCapture log;
    // Three changes that the record must catch: a variable added, a value replaced, and another
    // start procedure. All are made after the save, so the record still describes the file as it
    // was.
    WritePrivateProfileStringW(L"VARIABLE", L"ADMIN", L"\"1\"", File().c_str());
    WritePrivateProfileStringW(L"VARIABLE", L"PATH_VAR", L"\"C:\\\\elsewhere\"", File().c_str());
    WritePrivateProfileStringW(L"BEGIN", L"RERUN", L"P1", File().c_str());
    Resumed next(File());
    EXPECT_FALSE(next.Defined(L"ADMIN"));
    EXPECT_FALSE(next.Defined(L"PATH_VAR")) << "a changed value is not taken";
    // Refusal goes by variable: an untouched one is still restored from the same file.
    EXPECT_EQ(L"say \"hi\"", next.Var(L"QUOTED"));
    // P1 is also where an ordinary start begins, so this alone would not tell a refused procedure
    // from an accepted one; the log line below does.
    EXPECT_EQ(L"P1", next.Var(L"REACHED")) << "a changed start procedure starts the script at its beginning";
    EXPECT_TRUE(log.Contains(L"Rerun variable ADMIN was not saved by this launcher and is ignored."));
    EXPECT_TRUE(log.Contains(L"Rerun variable PATH_VAR was not saved by this launcher and is ignored."));
    EXPECT_TRUE(log.Contains(L"Rerun procedure P1 was not saved by this launcher"));
}

// The name is a narrow string because it becomes part of the test's name, which may hold only
// ASCII letters, digits and underscores.
struct UnsavedCase {
    const char* name;
    const wchar_t* begin;
    const wchar_t* procedure;
};

// Takes only the parameter interface, as RerunTest already derives from Test and TestWithParam
// would bring in a second one.
class RerunNotSaved : public RerunTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(RerunNotSaved, NothingIsWritten)
{
    enginetest::LogCapture log;
    Save(GetParam().begin, GetParam().procedure);
    // The request to delete the check directory goes out even when there is no procedure to resume
    // at; what is held back is the file, its record and the two messages about them.
    EXPECT_EQ(1u, Sent(WM_SCRIPT_DELETECHECKDIR).size());
    EXPECT_TRUE(Sent(WM_SCRIPT_SAVERESUME).empty());
    EXPECT_TRUE(Sent(WM_SCRIPT_RESUMEREADY).empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(File().c_str()));
    EXPECT_TRUE(log.Contains(L"DONOT_SAVERERUN"));
    resume::SavedRerun record;
    EXPECT_FALSE(resume::ReadRecord(HKEY_LOCAL_MACHINE, RecordOf(File()), record));
}

INSTANTIATE_TEST_SUITE_P(Words, RerunNotSaved,
                         ::testing::Values(UnsavedCase{"NextFromTheLast", L"NEXT", L"P2"},
                                           UnsavedCase{"PrevFromTheFirst", L"PREV", L"P1"}),
                         [](const ::testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

TEST_F(RerunTest, DeleteRerunRemovesTheFileAndItsRecord)
{
    Save(L"THIS");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(File().c_str()));
    resume::SavedRerun record;
    ASSERT_TRUE(resume::ReadRecord(HKEY_LOCAL_MACHINE, RecordOf(File()), record));
    EXPECT_TRUE(record.BeginsWith(L"P1")) << "THIS is the current procedure";
    // The first engine is finished before another one works on its file.
    engine_.Stop();
    CScriptEngine second;
    enginetest::RecorderWindow window;
    const std::wstring ini = dir_.file(L"delete.ini");
    // DELETERERUN gets nothing but the file's path, which is enough to find the record too, since
    // the record's key is derived from that path.
    testsupport::WriteUtf16Ini(ini, std::wstring(kProcedures) + L"[P1]\nINITIALIZE=D\n[D]\nDELETERERUN=F\nEND=END\n"
                                                                L"[F]\nFILE=" + File() + L"\n");
    second.NotifyInterfaceIdle();
    ASSERT_TRUE(second.Start(ini, window.hwnd(), GetModuleHandleW(nullptr), L""));
    ASSERT_TRUE(window.WaitFor(WM_SCRIPT_END, 20000));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(File().c_str()));
    EXPECT_FALSE(resume::ReadRecord(HKEY_LOCAL_MACHINE, RecordOf(File()), record));
}

// Without administrator rights the launcher cannot write HKEY_LOCAL_MACHINE: its record goes to
// the user's registry, the resume there takes what it recorded, and DELETERERUN finds it again.
TEST_F(RerunTest, WithoutElevationTheRecordIsKeptInTheUsersRegistry)
{
    // The override lasts for the whole test: Resumed asks RecordRoot again and must be led to the
    // same hive that the save used.
    MachineSeam::Override machine;
    machine->isElevated = [] { return false; };
    Save(L"NEXT");
    resume::SavedRerun record;
    EXPECT_FALSE(resume::ReadRecord(HKEY_LOCAL_MACHINE, RecordOf(File()), record));
    ASSERT_TRUE(resume::ReadRecord(HKEY_CURRENT_USER, RecordOf(File()), record));
    EXPECT_TRUE(record.BeginsWith(L"P2"));
    ASSERT_EQ(2u, paths_.size()) << "the checker is registered once the record is kept";
    Resumed next(File());
    EXPECT_EQ(L"P2", next.Var(L"REACHED"));
    EXPECT_EQ(L"say \"hi\"", next.Var(L"QUOTED"));
}

}  // namespace

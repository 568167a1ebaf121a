// UNZIPINSTALL end to end: a zip package in the download work folder, extracted by the unzip
// stand-in, its program checked against the pinned publisher and run.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "download_list.h"
#include "download_results.h"
#include "ini_cache.h"
#include "signed_fixtures.h"
#include "download_actions.h"
#include "unzip_install.h"
#include "zip_writer.h"

using namespace actionstest;

namespace {

// Tests leave a zip in a temporary work folder and describe it as a finished download, through the
// DL_LIST variables or a list given to the engine. They then run a short script whose UNZIPINSTALL
// section extracts the package, checks the program's publisher and starts it. The outcome is read
// from EXITCODE, DL_FAILED, the log, the list and the files left behind. The signed programs are
// made once and shared by the suite, while the work folder, the variables and the pinned
// certificate are set up again for each test.
class UnzipInstallTest : public ActionsTest {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempDir(L"kvsigned");
        // The result is only stored here; SetUp asserts it, so every test fails with a clear cause
        // if the programs could not be made.
        made_ = testsupport::MakeSignedFixtures(TestProgram(), folder_->file(L"fixtures"), fixtures_);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(made_);
        ActionsTest::SetUp();
        // Comes after the base SetUp and before any script runs, since the scripts use the
        // download actions.
        RegisterDownloadActions();
        Set(L"SRC", testsupport::ProgramDir());
        work_ = dir_.file(L"DL_FOLDER");
        CreateDirectoryW(work_.c_str(), nullptr);
        Pin(fixtures_.publisherThumbprint);
    }
    // The launcher INI that pins the publisher's certificate.
    void Pin(const std::wstring& thumbprint)
    {
        const std::wstring ini = dir_.file(L"launcher.ini");
        testsupport::WriteUtf16Ini(ini, L"[KELVOR]\nPUBLISHER_SHA256=" + thumbprint + L"\n");
        Set(L"INI", ini);
        engine_.IniCache().Clear();
    }
    // A package holding the program as Top\setup.exe (or flat), recorded in the DL_LIST variables.
    void DownloadedPackage(bool withTopFolder = true, const std::wstring& program = L"")
    {
        const std::wstring zip = work_ + L"\\APP_DL.zip";
        const std::string bytes = testsupport::ReadBytes(program.empty() ? fixtures_.signedProgram : program);
        ziptest::ZipWriter().File(withTopFolder ? "Top/setup.exe" : "setup.exe", bytes).Write(zip);
        Set(L"DL_LIST.LISTNUM", L"2");
        Set(L"DL_LIST.WORKPATH", work_);
        Set(L"DL_LIST.PLIST0.APID", L"OTHER_DL");
        Set(L"DL_LIST.PLIST1.APID", L"APP_DL");
        Set(L"DL_LIST.PLIST1.DLPATH", zip);
        Set(L"REBOOT_RUN", L"1");
    }
    void TearDown() override
    {
        // Takes the list away from the engine before the base TearDown.
        ReplaceCurrentDownloadList(engine_, nullptr);
        ActionsTest::TearDown();
    }
    std::wstring work_;
    static testsupport::TempDir* folder_;
    static testsupport::SignedFixtures fixtures_;
    static bool made_;
};

testsupport::TempDir* UnzipInstallTest::folder_ = nullptr;
testsupport::SignedFixtures UnzipInstallTest::fixtures_;
bool UnzipInstallTest::made_ = false;

// PATH names the variable that receives the program's folder, and PARAMETER names a section to
// run. That section copies APP_FOLDER into AFTER, which shows that the folder was already known by
// then. The program ends with code 3, so EXITCODE 3 means it really ran.
const wchar_t kUnzipScript[] =
    L"[MAIN]\nUNZIPINSTALL=U\n"
    L"[U]\nAPPID=APP_DL\nFILE=setup.exe\nOPTION=exit 3\nPATH=APP_FOLDER\nPARAMETER=AFTER\n"
    L"[AFTER]\n%AFTER%=%APP_FOLDER%\n";

// The package is unpacked two levels down, in APP_DL\APP_DL under the work folder, and the top
// folder inside the zip is added to that. The zip is gone after a successful run.
TEST_F(UnzipInstallTest, ExtractsTheDownloadAfterARebootAndRunsItsProgram)
{
    enginetest::LogCapture log;
    DownloadedPackage();
    Run(kUnzipScript);
    const std::wstring top = work_ + L"\\APP_DL\\APP_DL\\Top";
    EXPECT_EQ(Var(L"EXITCODE"), L"3") << log.Text();
    EXPECT_EQ(Var(L"APP_FOLDER"), top);
    EXPECT_EQ(Var(L"AFTER"), top) << "the parameter section runs after the folder is known";
    EXPECT_TRUE(log.Contains(L"stAPID OTHER_DL"));
    EXPECT_TRUE(log.Contains(L"stAPID APP_DL"));
    EXPECT_FALSE(FileExists(work_ + L"\\APP_DL.zip"));
}

TEST_F(UnzipInstallTest, UsesTheEngineListWhenItHasOne)
{
    DownloadedPackage();
    // These two lines undo what DownloadedPackage has just set. With no entries in the variables,
    // the package can only be found through the engine's list.
    Set(L"REBOOT_RUN", L"0");
    Set(L"DL_LIST.LISTNUM", L"0");
    DownloadList* list = CreateDownloadList(1);
    list->workFolder = CreateCountedString(work_.c_str());
    list->items[0] = CreateEmptyDownloadItem();
    list->items[0]->name = CreateCountedString(L"APP_DL");
    list->items[0]->localPath = CreateCountedString((work_ + L"\\APP_DL.zip").c_str());
    // From here the engine holds the list: the test does not release it, and TearDown replaces it
    // with null.
    ReplaceCurrentDownloadList(engine_, list);
    Run(kUnzipScript);
    EXPECT_EQ(Var(L"EXITCODE"), L"3");
    EXPECT_EQ(GetCurrentDownloadList(engine_), list);
    EXPECT_EQ(list->items[0]->unzipResult, 0u);
}

// The first script asks for a name that is not in the list, so the flat APP_DL package is still
// there for the second. Neither gets as far as starting a program, so EXITCODE and APP_FOLDER stay
// as they were.
TEST_F(UnzipInstallTest, FailuresLeaveExitCodeAlone)
{
    enginetest::LogCapture log;
    DownloadedPackage(false);
    Set(L"EXITCODE", L"unchanged");
    Run(L"[MAIN]\nUNZIPINSTALL=U\n[U]\nAPPID=NOPE_DL\nFILE=setup.exe\nPATH=APP_FOLDER\n");
    EXPECT_TRUE(log.Contains(L"Failed to Unzip NOPE_DL"));
    Run(kUnzipScript);
    EXPECT_TRUE(log.Contains(L"Failed to Unzip APP_DL")) << "a package without a top folder has nothing to run";
    EXPECT_EQ(Var(L"EXITCODE"), L"unchanged");
    EXPECT_FALSE(Defined(L"APP_FOLDER"));
}

// Here the extraction itself works and the program is refused afterwards, so EXITCODE becomes 1
// instead of staying unchanged as it does when unzipping fails.
TEST_F(UnzipInstallTest, ProgramsNotSignedByThePinnedPublisherNeverRun)
{
    struct Case {
        const char* label;
        std::wstring program;
        std::wstring pin;
        const wchar_t* reason;
    } cases[] = {
        {"unsigned", fixtures_.unsignedProgram, fixtures_.publisherThumbprint, L"not signed"},
        {"changed after signing", fixtures_.tampered, fixtures_.publisherThumbprint, L"signature or content damaged"},
        {"another publisher", fixtures_.otherPublisher, fixtures_.publisherThumbprint, L"signed by another publisher"},
        {"nothing pinned", fixtures_.signedProgram, L"", L"no publisher certificate is pinned"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a reason logged by an earlier case cannot satisfy this
        // one.
        enginetest::LogCapture log;
        Pin(c.pin);
        DownloadedPackage(true, c.program);
        Set(L"DL_FAILED", L"0");
        Set(L"EXITCODE", L"unchanged");
        const std::wstring record = dir_.file(L"ran.txt");
        // If it started, the program would create the record file and end with 3; a missing file
        // and a code of 1 together show that it did not.
        Run(L"[MAIN]\nUNZIPINSTALL=U\n[U]\nAPPID=APP_DL\nFILE=setup.exe\nOPTION=record " + record + L" exit 3\n");
        EXPECT_EQ(Var(L"EXITCODE"), L"1") << c.label;  // the program did not start
        EXPECT_FALSE(FileExists(record)) << c.label;
        EXPECT_TRUE(log.Contains(c.reason)) << c.label << "\n" << log.Text();
        EXPECT_EQ(Var(L"DL_FAILED"), L"1") << c.label;
        EXPECT_FALSE(FolderExists(work_ + L"\\APP_DL")) << c.label << ": the refused extraction is removed";
        EXPECT_FALSE(FileExists(work_ + L"\\APP_DL.zip")) << c.label;
        DownloadList* list = GetCurrentDownloadList(engine_);
        ASSERT_NE(list, nullptr);
        // Index 1 is APP_DL, the second entry written by DownloadedPackage.
        EXPECT_EQ(list->items[1]->result, kDownloadJobError) << c.label;
    }
}

// The launcher itself refuses a package whose entries would leave their folder: the library it is
// given here extracts whatever the names say.
TEST_F(UnzipInstallTest, PackagesWithEntriesOutsideTheirFolderNeverReachTheLibrary)
{
    ASSERT_TRUE(SetEnvironmentVariableW(L"UNZIP_STANDIN_NAMES", L"unchecked"));
    const std::wstring outside = dir_.file(L"outside.txt");  // beside the work folder
    // Each wide character is narrowed on its own, so the temporary path must be plain ASCII.
    std::string absolute(outside.begin(), outside.end());
    for (char& c : absolute)
        c = c == '\\' ? '/' : c;
    // Extraction starts in DL_FOLDER\APP_DL\APP_DL, so three steps up reach the folder that holds
    // outside.txt; the "deeper" name needs a fourth to undo "Top". The "root" name drops the two
    // characters of the drive, leaving a path that starts with a slash.
    const struct {
        const char* label;
        std::string entry;
    } cases[] = {
        {"parent", "../../../outside.txt"},
        {"deeper", "Top/../../../../outside.txt"},
        {"drive", absolute},
        {"root", absolute.substr(2)},
    };
    const std::string program = testsupport::ReadBytes(fixtures_.signedProgram);
    const std::wstring zip = work_ + L"\\APP_DL.zip";
    for (const auto& c : cases) {
        enginetest::LogCapture log;
        DownloadedPackage();
        // Replaces the ordinary zip just written but keeps its variables. The signed program is
        // still included, so the extra entry is the only ground for refusal.
        ASSERT_TRUE(ziptest::ZipWriter().File("Top/setup.exe", program).File(c.entry, "escaped").Write(zip));
        Set(L"DL_FAILED", L"0");
        Set(L"EXITCODE", L"unchanged");
        Run(kUnzipScript);
        EXPECT_FALSE(FileExists(outside)) << c.label;
        EXPECT_EQ(Var(L"EXITCODE"), L"unchanged") << c.label;
        EXPECT_TRUE(log.Contains(L"UNZIPINSTALL: " + zip + L" is refused: the entry \"")) << c.label << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(L"Failed to Unzip APP_DL")) << c.label;
        EXPECT_EQ(Var(L"DL_FAILED"), L"1") << c.label;
        EXPECT_FALSE(FileExists(zip)) << c.label << ": the refused package is deleted";
        EXPECT_FALSE(FolderExists(work_ + L"\\APP_DL\\APP_DL")) << c.label << ": nothing was extracted";
        DownloadList* list = GetCurrentDownloadList(engine_);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->items[1]->result, kDownloadJobError) << c.label;
        // Clears the file in case it did appear, so one failing case does not make the next ones
        // fail too.
        DeleteFileW(outside.c_str());
    }
    // The counter-check: with the same permissive library a normal package runs, so the refusals
    // above came from the entry names and not from the setup.
    DownloadedPackage();
    Run(kUnzipScript);
    EXPECT_EQ(Var(L"EXITCODE"), L"3") << "an ordinary package still runs";
    SetEnvironmentVariableW(L"UNZIP_STANDIN_NAMES", nullptr);
}

}  // namespace

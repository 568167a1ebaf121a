// Downloaded code on the roads other than UNZIPINSTALL: which folders hold downloads, and APPL,
// OPEN and DLL starting or loading a file from one only when the pinned publisher signed it,
// while files of the medium start as before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "action_host.h"
#include "actions_fixture.h"
#include "downloaded_code.h"
#include "exec_pipe_server.h"
#include "signed_fixtures.h"

using namespace actionstest;

namespace {

using testsupport::SignedFixtures;

// Gives each test a source folder (SRC) with a download folder four levels below it, and a
// launcher.ini that pins the publishers of the test files. The signed and unsigned copies are made
// once for the suite and shared through the static members, so tests copy them into place and
// don't change them.
class DownloadedCodeTest : public ActionsTest {
protected:
    static void SetUpTestSuite()
    {
        signing_ = new testsupport::TempDir(L"kvcode");
        // True only if both the program and the library could be prepared. SetUp asserts it, so a
        // failure here stops each test before its body runs.
        made_ = testsupport::MakeSignedFixtures(TestProgram(), signing_->file(L"program"), program_) &&
                testsupport::MakeSignedFixtures(StandIn(L"kv_driver_cdecl.dll"), signing_->file(L"library"), library_);
    }
    static void TearDownTestSuite()
    {
        delete signing_;
        signing_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(made_);
        ActionsTest::SetUp();
        Set(L"SRC", dir_.path());
        download_ = dir_.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL\\PhotoPrint");
        ASSERT_TRUE(MakeFolders(download_));
        Set(L"DLDIR", download_);
        const std::wstring ini = dir_.file(L"launcher.ini");
        // The program and the library carry a thumbprint each, and both are pinned, separated by a
        // comma.
        testsupport::WriteUtf16Ini(ini, L"[KELVOR]\nPUBLISHER_SHA256=" + program_.publisherThumbprint + L"," +
                                            library_.publisherThumbprint + L"\n");
        Set(L"INI", ini);
        Set(L"DL_FAILED", L"0");
        // A text that no exit code would produce, so a test can tell an action that left EXITCODE
        // alone from one that wrote 0.
        Set(L"EXITCODE", L"unchanged");
    }
    void TearDown() override
    {
        // Some tests move into the download folder. The process has to leave it before cleanup,
        // because Windows won't delete a current directory.
        SetCurrentDirectoryW(testsupport::ProgramDir().c_str());
        ActionsTest::TearDown();
    }
    // Creates a path with all its parents. The search starts at index 3 to skip the drive root:
    // for C:\a\b the first backslash found is at 4, so C:\a is made in the loop and C:\a\b after
    // it. Folders that exist already make CreateDirectoryW fail, so its results are ignored and
    // the final check decides.
    static bool MakeFolders(const std::wstring& path)
    {
        for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
            CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        CreateDirectoryW(path.c_str(), nullptr);
        return FolderExists(path);
    }
    bool Downloaded(const std::wstring& path) { return IsInDownloadFolder(engine_, path); }

    std::wstring download_;
    static testsupport::TempDir* signing_;
    static SignedFixtures program_, library_;
    static bool made_;
};

testsupport::TempDir* DownloadedCodeTest::signing_ = nullptr;
SignedFixtures DownloadedCodeTest::program_;
SignedFixtures DownloadedCodeTest::library_;
bool DownloadedCodeTest::made_ = false;

// The downloads' part of the action host: the folders of a current list.
class ListedFolders : public DetachedActionHost {
public:
    // Takes the place of the shell as the source of the download list, so a test can name the
    // folders itself.
    explicit ListedFolders(std::vector<std::wstring> folders) : folders_(std::move(folders)) {}
    std::vector<std::wstring> DownloadListFolders(CScriptEngine&) override { return folders_; }

private:
    std::vector<std::wstring> folders_;
};

TEST_F(DownloadedCodeTest, DownloadFoldersAreTheWorkAndItemFoldersButNeverTheMedium)
{
    const std::wstring source = dir_.path();
    const std::wstring longFolder = dir_.file(L"DL_FOLDER\\LongApplicationName_DL");
    ASSERT_TRUE(MakeFolders(longFolder));
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(longFolder.c_str(), shortForm, MAX_PATH), 0u);
    // A volume may be set not to create short names. The short-name case below would then repeat
    // the long path and prove nothing, so the test stops here.
    ASSERT_NE(longFolder, shortForm) << "the folder has a short name of its own";
    std::wstring lower = download_ + L"\\setup.exe";
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    Set(L"WORK_DLAPPFOLDER", dir_.file(L"elsewhere"));
    Set(L"DL_LIST.LISTNUM", L"1");
    // The variable names the archive, but the folder that holds it is what counts: files below
    // restored\App_DL are downloads, while restored\setup.exe is not.
    Set(L"DL_LIST.PLIST0.DLPATH", dir_.file(L"restored\\App_DL\\App_DL.zip"));
    Set(L"WORK_DLXMLFOLDER", source);                   // the medium itself: never a download folder
    Set(L"WORK_DLAPPXML_FOLDER", source + L"\\..");     // nor a folder that holds it
    // The empty entry must match nothing; the cases expected to be false below would show it if it
    // did.
    ListedFolders listed({dir_.file(L"listed\\Item_DL"), L""});
    ActionHostSlot::Scoped host(listed);
    const struct {
        std::wstring path;
        bool downloaded;
    } cases[] = {
        {download_ + L"\\setup.exe", true},
        {dir_.file(L"DL_FOLDER"), true},
        {dir_.file(L"DL_APPXML\\PhotoPrint\\PhotoPrint.xml"), true},
        {dir_.file(L"LATEST_XML\\LATEST_XML.xml"), true},
        {lower, true},
        {std::wstring(shortForm) + L"\\setup.exe", true},
        {download_ + L"\\..\\..\\..\\..\\setup.exe", false},
        {dir_.file(L"DL_FOLDER\\a\\..\\b.exe"), true},
        {dir_.file(L"DL_FOLDERS\\setup.exe"), false},
        {dir_.file(L"setup.exe"), false},
        {dir_.file(L"res\\setup.exe"), false},
        {dir_.file(L"elsewhere\\x\\setup.exe"), true},
        {dir_.file(L"restored\\App_DL\\App_DL\\Top\\setup.exe"), true},
        {dir_.file(L"restored\\setup.exe"), false},
        {dir_.file(L"listed\\Item_DL\\setup.exe"), true},
        {dir_.file(L"listed\\setup.exe"), false},
        {L"\\\\?\\" + download_ + L"\\setup.exe", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.downloaded, Downloaded(c.path)) << c.path;
}

TEST_F(DownloadedCodeTest, StartedFilesAreFoundAsTheSystemFindsThem)
{
    const std::wstring program = download_ + L"\\setup.exe";
    ASSERT_TRUE(CopyFileW(program_.unsignedProgram.c_str(), program.c_str(), FALSE));
    const std::wstring address = L"file:///" + program;
    // Each row gives a name as a script might write it, the working directory, the extension to
    // try, and the file expected. "setup" becomes setup.exe only when the extension is passed;
    // with nullptr the name stays as written. Relative names are joined to the directory, a file
    // address leads to its local file, and a web address or an empty name gives an empty result.
    const struct {
        std::wstring named, directory;
        const wchar_t* extension;
        std::wstring found;
    } cases[] = {
        {program, L"", nullptr, program},
        {download_ + L"\\setup", L"", L".exe", program},
        {download_ + L"\\setup", L"", nullptr, download_ + L"\\setup"},
        {L"setup.exe", download_, nullptr, program},
        {L"PhotoPrint\\setup.exe", download_ + L"\\..", nullptr, program},
        {address, L"", nullptr, program},
        {L"http://example.invalid/setup.exe", L"", nullptr, L""},
        {L"", L"", nullptr, L""},
    };
    for (const auto& c : cases) {
        std::wstring found = LocateStartedFile(c.named, c.directory, c.extension);
        // The result may use either kind of slash, as a file address can, so both are made alike
        // before the comparison.
        for (wchar_t& ch : found)
            ch = ch == L'/' ? L'\\' : ch;
        EXPECT_EQ(0, _wcsicmp(c.found.c_str(), found.c_str())) << c.named << " gave " << found;
    }
    const std::wstring bare = download_ + L"\\kvbare.exe";
    ASSERT_TRUE(CopyFileW(program_.unsignedProgram.c_str(), bare.c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryW(download_.c_str()));
    EXPECT_EQ(0, _wcsicmp(bare.c_str(), LocateStartedFile(L"kvbare", L"", L".exe").c_str()))
        << "a bare name is also looked for in the current folder";
}

// One road: the script that starts or loads the file, and what shows that it ran.
struct Road {
    const char* name;
    const wchar_t* logName;
    std::wstring file;  // name of the file in the download folder
    // Builds the script from the file's full path and the path of the record file. The APPL rows
    // ignore the first and reach the folder through the variable DLDIR.
    std::function<std::wstring(const std::wstring& file, const std::wstring& record)> script;
    std::wstring exitWhenRun;
    std::wstring exitWhenRefused;
    // False for the library, which writes no record file; its exit code alone shows that it ran.
    bool recordsWhenRun;
};

// APPL passes on the program's exit code 5. OPEN gives 0 once the program is started, unless
// -NOURALMSG makes it wait, and then 9 comes through. The DLL row gets 5 less 1. A refusal gives
// 1, except for DLL, which leaves EXITCODE alone. The OPEN rows use file names of their own, so a
// program still running from one row can't block the copy for the next.
std::vector<Road> Roads()
{
    return {
        {"APPL", L"APPL", L"setup.exe",
         [](const std::wstring&, const std::wstring& record) {
             return L"[MAIN]\nAPPL=A\n[A]\nPATH=DLDIR\nFILE=setup.exe\nOPTION=record " + record + L" exit 5\n";
         },
         L"5", L"1", true},
        {"APPL without extension", L"APPL", L"setup.exe",
         [](const std::wstring&, const std::wstring& record) {
             return L"[MAIN]\nAPPL=A\n[A]\nPATH=DLDIR\nFILE=setup\nOPTION=record " + record + L" exit 5\n";
         },
         L"5", L"1", true},
        {"OPEN", L"OPEN", L"open.exe",
         [](const std::wstring& file, const std::wstring& record) {
             return L"[MAIN]\nOPEN=O\n[O]\nFILE=" + file + L"\nOPTION=record " + record + L"\n";
         },
         L"0", L"1", true},
        {"OPEN a file address", L"OPEN", L"address.exe",
         [](const std::wstring& file, const std::wstring& record) {
             return L"[MAIN]\nOPEN=O\n[O]\nFILE=file:///" + file + L"\nOPTION=record " + record + L"\n";
         },
         L"0", L"1", true},
        {"OPEN waiting for the program", L"OPEN", L"waited.exe",
         [](const std::wstring& file, const std::wstring& record) {
             return L"[MAIN]\nOPEN=O\n[O]\nFILE=" + file + L"\nOPTION=-NOURALMSG record " + record + L" exit 9\n";
         },
         L"9", L"1", true},
        {"DLL", L"DLL", L"installer.dll",
         [](const std::wstring& file, const std::wstring&) {
             return L"[MAIN]\nDLL=D\n[D]\nFILE=" + file + L"\nFUNC=DriverFileInstaller\nPARAMETER=DWORD,5\n";
         },
         L"4", L"unchanged", false},
    };
}

TEST_F(DownloadedCodeTest, EveryRoadRunsADownloadedFileOnlyWhenThePublisherSignedIt)
{
    for (const Road& road : Roads()) {
        const bool library = road.file == L"installer.dll";
        // Refused first: a program that runs keeps its file until it has ended.
        for (const bool isSigned : {false, true}) {
            const SignedFixtures& made = library ? library_ : program_;
            const std::wstring file = download_ + L"\\" + road.file;
            ASSERT_TRUE(CopyFileW((isSigned ? made.signedProgram : made.unsignedProgram).c_str(), file.c_str(), FALSE));
            const std::wstring record = dir_.file(L"ran.txt");
            // Removes the record of an earlier pass, which would otherwise look like proof that
            // this file ran.
            DeleteFileW(record.c_str());
            Set(L"DL_FAILED", L"0");
            Set(L"EXITCODE", L"unchanged");
            // A new capture for each pass, so a refusal logged for an earlier file can't satisfy
            // the check below.
            enginetest::LogCapture log;
            Run(road.script(file, record));
            const std::string label = std::string(road.name) + (isSigned ? ", signed" : ", unsigned");
            if (isSigned) {
                EXPECT_EQ(road.exitWhenRun, Var(L"EXITCODE")) << label << "\n" << log.Text();
                // OPEN may return while the program is still starting, so the record is waited for
                // and not just looked up.
                if (road.recordsWhenRun)
                    EXPECT_FALSE(WaitForRecord(record).empty()) << label;
                EXPECT_EQ(L"0", Var(L"DL_FAILED")) << label;
                EXPECT_TRUE(FileExists(file)) << label;
                continue;
            }
            EXPECT_EQ(road.exitWhenRefused, Var(L"EXITCODE")) << label;
            EXPECT_TRUE(log.Contains(std::wstring(road.logName) + L": " + file + L" is refused: not signed"))
                << label << "\n" << log.Text();
            // A refusal does more than skip the start: it raises DL_FAILED, which was reset to 0
            // above, and removes the file. The checks after it make sure that nothing was loaded
            // or run first.
            EXPECT_EQ(L"1", Var(L"DL_FAILED")) << label;
            EXPECT_FALSE(FileExists(file)) << label << ": the refused file is deleted";
            EXPECT_EQ(nullptr, GetModuleHandleW(file.c_str())) << label;
            EXPECT_FALSE(FileExists(record)) << label;
        }
    }
}

TEST_F(DownloadedCodeTest, ThePipeIsAskedOnlyForACheckedFileByTheCheckedPath)
{
    const std::wstring file = download_ + L"\\setup.exe";
    for (const bool isSigned : {true, false}) {
        ASSERT_TRUE(CopyFileW((isSigned ? program_.signedProgram : program_.unsignedProgram).c_str(), file.c_str(), FALSE));
        ExecPipeServer server(42);
        // FILE is a bare name and the folder comes from CURRENTDIR, so the full path expected in
        // the request can only come from resolving the two together, as the signature check has to
        // do.
        Run(L"[MAIN]\nOPEN=O\n[O]\nFILE=setup.exe\nCURRENTDIR=%DLDIR%\n");
        EXPECT_EQ(isSigned ? L"0" : L"1", Var(L"EXITCODE"));
        if (!isSigned) {
            // That no request came can only be shown by waiting for a while, hence the short
            // limit.
            EXPECT_FALSE(server.WaitForRequests(1, 300));
            continue;
        }
        ASSERT_TRUE(server.WaitForRequests(1));
        const std::string request = server.Requests().front();
        // The path is wide text that starts four bytes into the request and is compared up to its
        // terminating null.
        EXPECT_EQ(0, _wcsicmp(file.c_str(), reinterpret_cast<const wchar_t*>(request.data() + 4)));
    }
}

TEST_F(DownloadedCodeTest, FilesOfTheMediumStartWithoutTheCheck)
{
    // With no publisher pinned, a file that went through the check would be refused, so the exit
    // codes below show that files directly in the source folder skip it.
    testsupport::WriteUtf16Ini(Var(L"INI"), L"[KELVOR]\n");  // nothing pinned: no download could run
    const std::wstring program = dir_.file(L"setup.exe"), library = dir_.file(L"installer.dll");
    ASSERT_TRUE(CopyFileW(program_.unsignedProgram.c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(library_.unsignedProgram.c_str(), library.c_str(), FALSE));
    enginetest::LogCapture log;
    Run(L"[MAIN]\nAPPL=A\n[A]\nFILE=%SRC%\\setup.exe\nOPTION=exit 5\n");
    EXPECT_EQ(L"5", Var(L"EXITCODE"));
    // The section has no FUNC line, yet the driver's function still answers: 8 less 1 is 7.
    Run(L"[MAIN]\nDLL=D\n[D]\nFILE=" + library + L"\nPARAMETER=DWORD,8\n");
    EXPECT_EQ(L"7", Var(L"EXITCODE"));
    EXPECT_EQ(L"0", Var(L"DL_FAILED"));
    EXPECT_FALSE(log.Contains(L"is refused")) << log.Text();
}

TEST_F(DownloadedCodeTest, ABareNameFoundInADownloadFolderIsChecked)
{
    const std::wstring file = download_ + L"\\kvbare.exe";
    ASSERT_TRUE(CopyFileW(program_.unsignedProgram.c_str(), file.c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryW(download_.c_str()));
    enginetest::LogCapture log;
    // The script names no folder, so nothing in its text points to a download. The file is found
    // through the current directory, and the check must judge the place where it was found. An
    // exit code of 5 would mean that the program ran; 1 is the refusal.
    Run(L"[MAIN]\nAPPL=A\n[A]\nFILE=kvbare.exe\nOPTION=exit 5\n");
    EXPECT_EQ(L"1", Var(L"EXITCODE"));
    EXPECT_TRUE(log.Contains(L"is refused: not signed")) << log.Text();
}

}  // namespace

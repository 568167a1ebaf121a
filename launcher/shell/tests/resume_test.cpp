// Reboot, rerun and resume for real: the launcher runs a script that saves its state and asks
// for a restart; the restart is observed through the machine table, and the test then starts
// what RunOnce would start after it, in the same prefix, so the next start resumes for real.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <cstring>
#include <string>
#include <vector>

#include "debug_log.h"
#include "launcher_driver.h"
#include "text_convert.h"
#include "machine_table.h"
#include "medium_fixture.h"
#include "medium_watch.h"
#include "reboot_resume.h"
#include "resume_record.h"
#include "launcher_entry.h"
#include "main_window_ids.h"
#include "test_process.h"
#include "test_support.h"

using namespace shelltest;

namespace {


// Stands in for the two calls that would reach the real machine: restarts are counted and RunOnce
// commands kept in order. The members are static because the machine table holds plain functions,
// so SetUp has to reset them for each test.
struct Restart {
    static inline int shutdowns = 0;
    static inline std::vector<std::wstring> runOnce;
    static BOOL WINAPI Shutdown(LPWSTR, LPWSTR, DWORD, BOOL, BOOL)
    {
        ++shutdowns;
        // Success lets the launcher go on to its exit as if the restart were under way.
        return TRUE;
    }
    static bool RunOnce(const wchar_t* command)
    {
        runOnce.push_back(command);
        return true;
    }
};

std::vector<std::wstring> SplitCommand(const std::wstring& command)
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(command.c_str(), &count);
    // A failed split gives a null pointer and so an empty list; LocalFree accepts null.
    std::vector<std::wstring> parts(args, args + (args ? count : 0));
    LocalFree(args);
    return parts;
}

// Joins a medium folder, a work folder for the checker and the replaced machine calls. Unlike the
// scratch keys of the unit tests, the registry keys here are the launcher's own, because separate
// processes must find them too.
class ResumeFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Restart::shutdowns = 0;
        Restart::runOnce.clear();
        machine_->initiateSystemShutdown = Restart::Shutdown;
        machine_->registerRunOnce = Restart::RunOnce;
        machine_->fileOwner = AdministratorsOwnEveryFile;
        shell::SourceVolume volume;
        // The label names the registry key of the pending resume and the serial goes into the
        // rerun file. Both have to be read before Clean, which builds its key from the label.
        shell::GetSourceVolumeInfo(medium_.path(), volume);
        label_ = volume.label;
        serial_ = volume.serialText;
        Clean();
    }
    void TearDown() override { Clean(); }
    // Runs before and after each test: registry values outlive a test that failed halfway, and a
    // leftover pending resume would change how the next start behaves.
    void Clean()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, shell::ResumeKeys{}.VolumeKey(label_).c_str());
        // RegDeleteKeyW fails while subkeys exist, so the pending values of other volumes are
        // kept.
        RegDeleteKeyW(HKEY_CURRENT_USER, shell::kRebootInfoKey);
        // Where a record is kept depends on whether the launcher that saved it was elevated, so
        // both roots are cleared.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            resume::DeleteRecordOf(root, resume::kRecordKeyPath, work_.file(L"check\\DCDCheck.ini"));
        for (const wchar_t* name : {L"Ready", L"Step", L"Path", L"Secret", L"Rerun"})
            DeleteTestValue(name);
    }

    // The medium: a first procedure with a screen whose button runs onGo, a second procedure that
    // reports the variables it finds; the checker's files where the script expects them.
    void WriteMedium(const std::wstring& onGo, const std::wstring& extraSections = L"")
    {
        WriteSkins(medium_.path());
        SHCreateDirectoryExW(nullptr, medium_.file(L"res\\message\\English").c_str(), nullptr);
        SHCreateDirectoryExW(nullptr, medium_.file(L"RES\\Qts_lib\\data").c_str(), nullptr);
        testsupport::WriteUtf16Ini(medium_.file(L"res\\message\\English\\message.ini"),
                                   L"[STRING]\nCHARSET=1\nFONTNAME=Tahoma\n");
        CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"DCDCHK2.exe").c_str(),
                  medium_.file(L"RES\\Qts_lib\\data\\DCDCHK2.EXE").c_str(), FALSE);
        // Plain ANSI text, which has to be converted when the work folder is prepared.
        const char checkerIni[] = "[DCDCHECK]\r\nMODE=1\r\n";
        testsupport::WriteBytes(medium_.file(L"RES\\Qts_lib\\data\\DCDCheck.ini"), checkerIni, sizeof(checkerIni) - 1);
        testsupport::WriteBytes(medium_.file(L"res\\message\\English\\KvsetRes.Dll"), "MZ", 2);
        // The checker starts the launcher under this name, so the medium needs it for the real
        // restart.
        CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe").c_str(),
                  medium_.file(L"Kelvor4.exe").c_str(), FALSE);
        testsupport::WriteUtf16Ini(medium_.file(L"screen.ini"), ButtonScreen(L"Resume Test", {{L"BTN_GO", L"GO_EVENT"}}));
        // FIRST sets STEP to one and reports Ready. The button changes STEP to two and then runs
        // onGo, so a saved state must hold two. BEGIN=NEXT in section S refers to the procedure
        // after FIRST, which is SECOND; that one writes Step, Path, Secret and Rerun and ends
        // without a screen. The values therefore tell a resume from an ordinary start.
        testsupport::WriteUtf16Ini(
            medium_.file(L"Kelvor4.ini"),
            L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nFIRST=\nSECOND=\n"
            L"[FIRST]\nINITIALIZE=INIT\nSCREEN=%SRC%\\screen.ini\nBEGIN=FIRST_BEGIN\nGO_EVENT=ON_GO\n"
            L"[INIT]\nLET=VARS\n[VARS]\n%DCDCHECK_DIR%=" + work_.path() +
                L"\\check\n%PATH_VAR%=C:\\Program Files\\Demo\\\n%PXPSD%=proxy secret\n%STEP%=one\n"
                L"[FIRST_BEGIN]\nLET=READY\n[READY]\n@SOFTWARE\\KelvorShellTests;Ready@=first\n"
                L"[ON_GO]\nLET=STEP2\n" + onGo + L"\n[STEP2]\n%STEP%=two\n"
                L"[S]\nFILE=%DCDCHECK_DIR%\\DCDCheck.ini\nBEGIN=NEXT\n"
                L"[SECOND]\nINITIALIZE=RESUMED\n[RESUMED]\nLET=KEEP\nEND=END\n"
                L"[KEEP]\n@SOFTWARE\\KelvorShellTests;Step@=%STEP%\n@SOFTWARE\\KelvorShellTests;Path@=%PATH_VAR%\n"
                L"@SOFTWARE\\KelvorShellTests;Secret@=%PXPSD%\n@SOFTWARE\\KelvorShellTests;Rerun@=%REBOOT_RUN%\n" +
                extraSections);
    }
    // Runs the first start inside the test and presses Go.
    void RunFirstStart()
    {
        // The launcher runs within the test program here, so the replaced calls of the machine
        // table apply to it.
        LauncherRun run(medium_.path());
        HWND main = run.WaitForVisibleWindow(15000);
        ASSERT_TRUE(main);
        // Waits until the button is drawn, and then until the script has reported, so that the
        // click does not come before the screen can take it.
        WaitForPixel(main, 20, 64, kButtonOff, 5000);
        ASSERT_EQ(L"first", WaitForTestValue(L"Ready", 5000));
        Click(ControlWindow(main, L"BTN_GO"), 5, 5);
        ASSERT_TRUE(run.WaitForExit(15000));
    }
    std::wstring VolumeValue(const wchar_t* name)
    {
        wchar_t text[MAX_PATH] = {};
        DWORD size = sizeof(text), type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, shell::ResumeKeys{}.VolumeKey(label_).c_str(), name, RRF_RT_ANY, &type,
                         text, &size) != ERROR_SUCCESS)
            return L"<none>";
        if (type != REG_DWORD)
            return text;
        DWORD number = 0;
        // The four bytes were read into a text buffer, so they are copied out rather than read
        // through a pointer of another type.
        memcpy(&number, text, sizeof(number));
        return std::to_wstring(number);
    }
    bool LauncherGone()
    {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, shell::kMutexName);
        // The test's own handle must be closed again: a mutex lives as long as any handle to it is
        // open, so a kept one would make the launcher seem to run on.
        if (mutex)
            CloseHandle(mutex);
        return !mutex;
    }

    testsupport::TempDir medium_{L"kvmedium"};
    testsupport::TempDir work_{L"kvwork"};
    std::wstring label_, serial_;
    MachineSeam::Override machine_;
};

// Goes through the whole cycle: the first start saves and asks for the restart, the registered
// command is started as after a logon, and a second launcher picks up at SECOND. Checks on the
// first half come before the checker starts, because the resumed run deletes those files and
// values.
TEST_F(ResumeFlow, RebootResumeStartsAgainAtTheSavedProcedureWithTheSavedVariables)
{
    WriteMedium(L"SAVERERUN=S\nEND=REBOOT_RESUME");
    RunFirstStart();
    const std::wstring checker = work_.file(L"check\\DCDCHK2.EXE");
    const std::wstring rerun = work_.file(L"check\\DCDCheck.ini");
    EXPECT_EQ(1, Restart::shutdowns);
    ASSERT_EQ(1u, Restart::runOnce.size()) << "the checker copy, once its rerun file was written";
    EXPECT_EQ(textconv::QuoteArgument(checker), Restart::runOnce[0]);
    EXPECT_EQ(L"1", VolumeValue(L"REBOOT_DRUVEX"));
    EXPECT_EQ(rerun, VolumeValue(L"INIFILE"));
    wchar_t begin[32] = {};
    GetPrivateProfileStringW(L"BEGIN", L"RERUN", L"", begin, 32, rerun.c_str());
    // NEXT was resolved at the time of saving: the file names the procedure itself.
    EXPECT_STREQ(L"SECOND", begin);
    wchar_t serial[32] = {};
    GetPrivateProfileStringW(L"DRUVEX_ITF", L"RUN_VOLSERIAL", L"", serial, 32, rerun.c_str());
    EXPECT_EQ(serial_, serial);

    // The restart: RunOnce starts the checker, which starts the launcher of the medium.
    testsupport::TestProcess atLogon;
    // A process of its own, with the real machine calls instead of the replaced ones.
    ASSERT_TRUE(atLogon.StartCommandLine(Restart::runOnce[0]));
    EXPECT_TRUE(atLogon.WaitForExit(30000));
    EXPECT_EQ(0u, atLogon.ExitCode()) << "the checker found the medium and started the launcher";
    // The resumed launcher writes its report in this order: Rerun comes last.
    EXPECT_EQ(L"1", WaitForTestValue(L"Rerun", 30000));
    EXPECT_EQ(L"two", ReadTestValue(L"Step"));
    EXPECT_EQ(L"C:\\Program Files\\Demo\\", ReadTestValue(L"Path"));
    // A variable that is not set stays in the text with its percent signs, so this is how the
    // missing password shows.
    EXPECT_EQ(L"%PXPSD%", ReadTestValue(L"Secret")) << "the proxy password is never saved";
    // The checker's exit says nothing about the launcher it started. The folder and the record are
    // checked only after that launcher has let go of its mutex.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return LauncherGone(); }, 15000));
    EXPECT_EQ(L"<none>", VolumeValue(L"REBOOT_DRUVEX")) << "a resume happens once";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(work_.file(L"check").c_str()))
        << "the end of the resumed run removes the checker's work folder";
    resume::SavedRerun record;
    // Together with the removed values, this leaves nothing from which a later start could resume.
    EXPECT_FALSE(resume::ReadRecord(HKEY_LOCAL_MACHINE, resume::RecordKey(resume::kRecordKeyPath, rerun), record));
}

// RunOnce starts the copy as the user who saved it: an elevated launcher keeps it in the protected
// folder below the common application data, any other launcher (which cannot write there) below
// the user's local application data.
class RerunFlow : public ResumeFlow, public ::testing::WithParamInterface<bool> {};

// A rerun starts the launcher from the beginning after the restart and keeps no state. SAVERERUN
// has already prepared a resume by then, so the exit has to take that back: the values, the work
// folder and its files.
TEST_P(RerunFlow, RebootRerunRegistersALocalCopyWithTheSourceFolder)
{
    const bool elevated = GetParam();
    machine_->isElevated = elevated ? +[] { return true; } : +[] { return false; };
    WriteMedium(L"SAVERERUN=S\nEND=REBOOT_RERUN");
    RunFirstStart();
    EXPECT_EQ(1, Restart::shutdowns);
    ASSERT_EQ(2u, Restart::runOnce.size()) << "the checker after SAVERERUN, then the rerun at exit";
    // The list keeps the order of registration, so the second entry is the rerun.
    const std::vector<std::wstring> parts = SplitCommand(Restart::runOnce[1]);
    ASSERT_EQ(2u, parts.size()) << Restart::runOnce[1];
    EXPECT_EQ(shell::RerunFolder(elevated).folder, parts[0].substr(0, parts[0].find_last_of(L'\\')))
        << "a local copy, not the medium";
    // The launcher copies the program it runs in, which is this test program. The copy is
    // therefore compared with it, and further down the built Kelvor.exe is started in its place.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(testsupport::ReadBytes(self), testsupport::ReadBytes(parts[0]));
    DeleteFileW(parts[0].c_str());
    EXPECT_EQ(medium_.path(), parts[1]);
    EXPECT_EQ(L"<none>", VolumeValue(L"REBOOT_DRUVEX")) << "a rerun is no resume: the saved values go";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(work_.file(L"check").c_str()))
        << "the checker's work folder goes with its files";

    // The restart: the launcher (here the program it is built as) with the registered argument.
    DeleteTestValue(L"Ready");
    testsupport::TestProcess again;
    ASSERT_TRUE(again.Start(testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe"),
                            textconv::QuoteArgument(parts[1])));
    EXPECT_EQ(L"first", WaitForTestValue(L"Ready", 30000)) << "started again from the beginning";
    // Step is written only by SECOND, so an empty value shows that the run did not go past the
    // first procedure.
    EXPECT_EQ(L"", ReadTestValue(L"Step"));
    // FIRST waits at its screen for the button, so the process would not end by itself.
    if (HWND window = FindWindowW(shell::kMainClassName, nullptr))
        PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.WaitForExit(15000));
}

// The parameter is the answer that isElevated gives, and with it the folder where the copy must
// lie.
INSTANTIATE_TEST_SUITE_P(Elevation, RerunFlow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Elevated" : "NotElevated");
                         });

// A rerun file and pending values that look right in themselves must not be followed when the
// launcher kept no record for that file.
TEST_F(ResumeFlow, RerunFilePlantedWithoutTheLaunchersRecordIsIgnored)
{
    // Logs of other test processes stay: NOT_DELETE.
    WriteMedium(L"END=END", L"[LOG]\nFORMAT=1\nNOT_DELETE=1\n");
    const std::wstring planted = work_.file(L"planted.ini");
    // The file has the volume's true serial, a saved variable and a start procedure, so the
    // missing record is the only reason left to refuse it.
    testsupport::WriteUtf16Ini(planted, L"[DRUVEX_ITF]\nRUN_VOLSERIAL=" + serial_ +
                                            L"\n[VARIABLE]\nSTEP=\"planted\"\n[BEGIN]\nRERUN=SECOND\n");
    const DWORD pending = 1;
    auto log = [](const std::wstring&) {};
    ASSERT_TRUE(shell::SetRebootValue(shell::ResumeKeys{}, label_, L"REBOOT_DRUVEX", REG_DWORD, &pending,
                                      sizeof(pending), log));
    ASSERT_TRUE(shell::SetRebootValue(shell::ResumeKeys{}, label_, L"INIFILE", REG_SZ, planted.c_str(),
                                      static_cast<DWORD>((planted.size() + 1) * sizeof(wchar_t)), log));
    {
        // The run is held in this block, so that it has been taken down before the log is read and
        // deleted.
        LauncherRun run(medium_.path());
        ASSERT_TRUE(run.WaitForVisibleWindow(15000));
        EXPECT_EQ(L"first", WaitForTestValue(L"Ready", 5000)) << "an ordinary start";
        EXPECT_EQ(L"", ReadTestValue(L"Step"));
        EXPECT_EQ(L"<none>", VolumeValue(L"REBOOT_DRUVEX")) << "the planted pending resume is dropped";
    }
    const std::wstring logFile = GetDebugLogPath();
    ASSERT_FALSE(logFile.empty());
    const std::wstring logText = testsupport::ReadUtf16(logFile);
    DeleteFileW(logFile.c_str());
    // The line must name this very file, which is in a temporary folder, so lines from other test
    // processes do not match.
    EXPECT_NE(std::wstring::npos, logText.find(planted + L" was not saved by this launcher; the pending resume is ignored."))
        << "the line of the decision, written once the log is set up";
}

// A launcher without administrator rights keeps its resume record in the user's registry; the
// next start resumes from it when it runs without administrator rights too, while an elevated
// start trusts only the administrators' record and starts from the beginning.
class ResumeWithoutElevation : public ResumeFlow, public ::testing::WithParamInterface<bool> {};

// The first start always runs without elevation and the parameter sets only the second. Its values
// and its rerun file are the same in both cases; what differs is the root in which the record is
// looked for.
TEST_P(ResumeWithoutElevation, NextStartResumesOnlyWithoutElevation)
{
    const bool nextElevated = GetParam();
    machine_->isElevated = [] { return false; };
    WriteMedium(L"SAVERERUN=S\nEND=REBOOT_RESUME");
    RunFirstStart();
    const std::wstring rerun = work_.file(L"check\\DCDCheck.ini");
    resume::SavedRerun record;
    // The saving launcher must leave no record under the machine's root, or the elevated start
    // below could find one.
    EXPECT_FALSE(resume::ReadRecord(HKEY_LOCAL_MACHINE, resume::RecordKey(resume::kRecordKeyPath, rerun), record));
    ASSERT_TRUE(resume::ReadRecord(HKEY_CURRENT_USER, resume::RecordKey(resume::kRecordKeyPath, rerun), record));
    ASSERT_EQ(1u, Restart::runOnce.size()) << "the checker is registered once the record is kept";

    // The restart: the launcher started again from the medium, here inside the test.
    DeleteTestValue(L"Ready");
    // Switched after the first run has ended and before the next one begins, so each start sees
    // one answer throughout.
    machine_->isElevated = nextElevated ? +[] { return true; } : +[] { return false; };
    LauncherRun next(medium_.path());
    if (nextElevated) {
        // Ready was deleted above, so this value must come from the new start and not from the
        // first.
        EXPECT_EQ(L"first", WaitForTestValue(L"Ready", 15000)) << "started from the beginning";
        EXPECT_EQ(L"", ReadTestValue(L"Rerun"));
    } else {
        // Rerun is the last value of the report, so Step is already there once it arrives.
        EXPECT_EQ(L"1", WaitForTestValue(L"Rerun", 15000)) << "resumed";
        EXPECT_EQ(L"two", ReadTestValue(L"Step"));
    }
    EXPECT_EQ(L"<none>", VolumeValue(L"REBOOT_DRUVEX")) << "the pending resume is used up either way";
    // The elevated case makes no claim about the user's record; Clean removes it in TearDown if it
    // is still there.
    if (!nextElevated) {
        EXPECT_FALSE(resume::ReadRecord(HKEY_CURRENT_USER, resume::RecordKey(resume::kRecordKeyPath, rerun), record))
            << "a resume takes its record";
    }
}

// The names describe the second start: false is the case that resumes.
INSTANTIATE_TEST_SUITE_P(NextStart, ResumeWithoutElevation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Elevated" : "NotElevated");
                         });

}  // namespace

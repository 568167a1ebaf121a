// SETUP.EXE end to end in the WoW64 prefix: install, reinstall, version gates, uninstall, the
// run mutexes and survey programs that close or refuse to; rights and system checks in-process
// through the seams.
#include <gtest/gtest.h>

#include <windows.h>

#include "installed_devices.h"
#include "installer_app.h"
#include "installer_cleanup.h"
#include "installer_seams.h"
#include "medium.h"
#include "newer_api.h"
#include "test_process.h"
#include "message_box_answerer.h"
#include "registry_probe.h"
#include "suite_registry.h"
#include "survey_mutexes.h"
#include "test_support.h"
#include "win_handles.h"
#include "wine_prefix.h"

using namespace installertest;

namespace {

// Passed to the installer as its last argument, relative to HKEY_LOCAL_MACHINE. A setup may leave
// language values here, and the installer reports back in APPLICATION_COMPLETED. SetUp and
// TearDown both delete the key, so a value found in a test was written during that test.
constexpr wchar_t kCallerKey[] = L"Software\\BrivaneTest\\SurveySetupCaller";
// Parent of one key per device, each of which may hold a key per serial number. The NEW_ values
// checked below sit directly on this key and not on a device.
constexpr wchar_t kDevices[] = L"Software\\Brivane\\ZORVIK\\InstalledDevice";
// Registry calls here name their view explicitly, because WoW64 redirects HKLM\Software for a
// 32-bit process. Without the flag, the key reached would depend on the bitness of the test
// program.
constexpr REGSAM k32 = KEY_WOW64_32KEY;
constexpr REGSAM k64 = KEY_WOW64_64KEY;

// Gives each test a medium of its own and a registry without traces of an earlier install. Tests
// start the installer in two ways: Setup runs the real SETUP.EXE as a separate process, and
// RunInProcess runs InstallerApp inside the test program, where the seams take effect.
class InstallerRun : public testing::Test {
protected:
    InstallerSeam::Override seams_;  // the real calls and waits come back after each test
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs, so the
        // clean-up there must cope with nothing having been installed.
        ASSERT_TRUE(medium.ready()) << "medium could not be built";
        // TearDown clears the same keys, but a test process that was killed leaves them behind.
        // They are machine-wide, so they are cleared before the test as well.
        ClearSuiteStore();
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kCallerKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, L"brivanezk10");
        // Child processes inherit the environment, so the EXEC program finds the marker file both
        // when SETUP.EXE starts it and when an in-process run does.
        SetEnvironmentVariableW(L"EXEC_MARKER_FILE", marker.c_str());
        // Shortened so that a survey program which refuses to close holds up an in-process run for
        // a fraction of a second. SETUP.EXE as its own process does not see this value or the
        // next.
        seams_->closeWaitMs = 300;
        seams_->settleDelayMs = 0;
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"EXEC_MARKER_FILE", nullptr);
        ClearSuiteStore();
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kCallerKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, L"brivanezk10");
        // seams_ is still in force here, since gtest destroys the fixture after TearDown. A test
        // that overrides getFolderPath must undo that itself, or this call would work out the
        // wrong folder.
        DeleteFolderTree(InstallerDataFolder());
    }

    DWORD Setup(const std::wstring& args)
    {
        // The path is quoted because it may contain blanks, while args goes in as written, so a
        // caller has to quote its own arguments where needed. The result is compared with 0 by the
        // tests, which by itself does not prove that anything was installed.
        return RunProgram(L"\"" + medium.setupExe() + L"\" " + args);
    }
    // The caller's key with language values, as a setup hands it over.
    void PrepareCallerKey(DWORD primary, DWORD sub)
    {
        SetDword(HKEY_LOCAL_MACHINE, kCallerKey, L"PRIMARY_LANGID", primary, k32);
        SetDword(HKEY_LOCAL_MACHINE, kCallerKey, L"SUB_LANGID", sub, k32);
    }
    // Takes samples from each part of an install: the programs, the uninstaller, the message
    // catalogue and the data. One missing file makes it false, so tests for a removal or a refused
    // install look for ZorvikConsent.exe instead: a false result here would also fit a
    // half-finished install.
    bool ProgramsInstalled() const
    {
        return Exists(medium.installed(L"ZorvikConsent.exe")) && Exists(medium.installed(L"ZorvikQuest.exe")) &&
               Exists(medium.installed(L"UNINSTALLER\\SETUP.EXE")) &&
               Exists(medium.installed(L"UNINSTALLER\\SETUP.INI")) &&
               Exists(medium.installed(L"RES\\MESSAGE\\English\\MESSAGE.INI")) &&
               Exists(medium.installed(L"Data\\version.xml"));
    }

    Medium medium;
    testsupport::TempDir scratch{L"setupscratch"};
    // Initialised from scratch, so it has to stay declared after it: members are built in the
    // order of their declaration.
    std::wstring marker = scratch.file(L"exec.log");
};

}  // namespace

TEST_F(InstallerRun, FreshInstallWritesFilesStoreAndCompletion)
{
    // 0x09 and 0x01 should turn up in the store as PRIMARY_LANGID 9 and SUB_LANGID 1, in the
    // 32-bit view.
    PrepareCallerKey(0x09, 0x01);
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));

    EXPECT_TRUE(ProgramsInstalled());
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
    for (REGSAM view : {k32, k64}) {
        SCOPED_TRACE(view == k32 ? "32-bit view" : "64-bit view");
        EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", view));
        // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
        EXPECT_EQ(38u, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", view).size());
    }
    // One guid is shared by both views. The length check above would also pass if each view had
    // been given its own.
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32), Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k64));
    EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", k32));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k64)) << "AutoSend lives in the 32-bit view only";
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"PRIMARY_LANGID", k64));
    EXPECT_EQ(9u, Dword(HKEY_LOCAL_MACHINE, kStore, L"PRIMARY_LANGID", k32));
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kStore, L"SUB_LANGID", k32));
    EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, kDevices, L"NEW_SEND_INFO_AGREE", k32));
    // StoredSize gives 0 for a value that exists but is empty and -1 for one that is missing, so
    // this also proves that NEW_DATE was written.
    EXPECT_EQ(0, StoredSize(HKEY_LOCAL_MACHINE, kDevices, L"NEW_DATE", k32)) << "mode 1: empty NEW_DATE";
    EXPECT_EQ(medium.target(), Text(HKEY_LOCAL_MACHINE, L"Software\\Brivane\\ZORVIK\\Programs", L"Folder", k32));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"brivanezk10"));
    EXPECT_TRUE(Exists(InstallerDataFolder()));
    EXPECT_EQ(1, MarkerLines(marker)) << "the EXEC program runs once after the install";
}

namespace {

// An in-process run against the medium, with the seams of the fixture.
bool RunInProcess(const Medium& medium, std::vector<std::wstring> args)
{
    // InstallerApp takes its folder with the trailing backslash. An empty string means the folder
    // is unknown, which UnknownProgramFolderRefusesToRun relies on.
    InstallerApp app(medium.folder() + L"\\", std::move(args));
    app.Run();
    // Success does not mean that files were copied: a run that finds a newer copy, or has nothing
    // to do, succeeds too. Callers therefore check files and registry as well.
    return app.succeeded();
}

// Builds two unlike devices: DevA has a name and a serial-number key with values of its own, DevB
// has neither. Keeping the tree across a reinstall thus has to handle nested keys, both strings
// and numbers, and values that are absent.
void PlantDeviceTree()
{
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA", L"ENQTYPE", L"ENQ_TYPE1", k32);
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA", L"DEVICENAME", L"Brivane PX-7", k32);
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA", L"DISP_WARNING", L"1", k32);
    SetDword(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA\\SN0001", L"SEND_INFO_AGREE", 2, k32);
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA\\SN0001", L"DATE", L"2026-01-09", k32);
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevB", L"ENQTYPE", L"ENQ_TYPE2", k32);
    SetText(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevB", L"DISP_WARNING", L"w", k32);
}

// Counterpart of PlantDeviceTree: the literals in the two functions must be changed together.
void ExpectDeviceTreeBack()
{
    EXPECT_EQ(L"Brivane PX-7", Text(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA", L"DEVICENAME", k32));
    EXPECT_EQ(L"1", Text(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA", L"DISP_WARNING", k32));
    EXPECT_EQ(2u, Dword(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA\\SN0001", L"SEND_INFO_AGREE", k32));
    EXPECT_EQ(L"2026-01-09", Text(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevA\\SN0001", L"DATE", k32));
    EXPECT_EQ(L"ENQ_TYPE2", Text(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevB", L"ENQTYPE", k32));
    // DevB was planted without a DEVICENAME, so an empty text shows that DevA's name was not
    // carried over to it while the tree was put back.
    EXPECT_EQ(L"", Text(HKEY_LOCAL_MACHINE, std::wstring(kDevices) + L"\\DevB", L"DEVICENAME", k32));
}

// A fixed value, so that a date that was kept can be told from one the installer has just written.
constexpr ULONGLONG kAnswerDate = 0x01DC111122223333ULL;

}  // namespace

TEST_F(InstallerRun, ReinstallKeepsGuidAutoSendAndDeviceTree)
{
    // The caller's key is not prepared here, so this install also runs without language values
    // being handed over.
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    ASSERT_TRUE(ProgramsInstalled());
    std::wstring guid = Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32);
    // A fresh install stores 0, so finding 2 afterwards proves that the answer was carried over
    // and not written anew.
    SetDword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", 2, k32);
    SetQword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", kAnswerDate, k32);
    PlantDeviceTree();
    // Starts the count of EXEC runs afresh for the reinstall. The assertion also fails if the
    // first install left no marker file.
    ASSERT_TRUE(DeleteFileW(marker.c_str()));

    ASSERT_TRUE(RunInProcess(medium, {L"-B", kCallerKey}));

    EXPECT_TRUE(ProgramsInstalled());
    EXPECT_EQ(guid, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32));
    EXPECT_EQ(guid, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k64));
    EXPECT_EQ(2u, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    EXPECT_EQ(kAnswerDate, Qword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", k32));
    ExpectDeviceTreeBack();
    // After the fresh install with -A this value is 0 and NEW_DATE is empty. The reinstall with -B
    // sets it to 1 and fills NEW_DATE with 19 characters.
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kDevices, L"NEW_SEND_INFO_AGREE", k32)) << "mode 2";
    EXPECT_EQ(19u, Text(HKEY_LOCAL_MACHINE, kDevices, L"NEW_DATE", k32).size());
    EXPECT_EQ(2, MarkerLines(marker)) << "EXEC of the old copy's uninstall, then of the install";
}

TEST_F(InstallerRun, FailedReinstallPutsKeptValuesBack)
{
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    std::wstring guid = Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32);
    // Differs from the 0 of a fresh install, so the check below cannot be met by a default value.
    SetDword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", 1, k32);
    SetQword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", kAnswerDate, k32);
    PlantDeviceTree();
    // A source file missing from the medium makes the install pass fail after the old
    // copy's uninstall has removed the store.
    ASSERT_TRUE(DeleteFileW((medium.folder() + L"\\ZorvikQuest.exe").c_str()));

    EXPECT_FALSE(RunInProcess(medium, {L"-A", kCallerKey}));

    // Shows that the old copy really was removed before the pass failed. Otherwise the kept values
    // could simply have been left untouched.
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikQuest.exe")));
    EXPECT_EQ(guid, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32));
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    EXPECT_EQ(kAnswerDate, Qword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", k32));
    ExpectDeviceTreeBack();
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
}

// On Windows XP: the installer installs under the XP version, and an uninstall with the XP forms
// of the newer registry calls (RegDeleteTreeW is Vista's) removes the store with its device tree
// from both views.
TEST_F(InstallerRun, InstallAndUninstallOnWindowsXp)
{
    // Applies to the program named SETUP.EXE, that is to the separate process. The in-process
    // uninstall below runs under the test program's name and gets its XP behaviour from the
    // NewerApiSeam instead.
    testsupport::WindowsVersionFor xp(L"SETUP.EXE", L"winxp");
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    EXPECT_TRUE(ProgramsInstalled());
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
    PlantDeviceTree();
    // Checked first, so that the missing key in the 64-bit view at the end means it was removed
    // and not that it was never there.
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k64));

    {
        // An empty set of calls means that none of the newer functions is available, so the XP
        // forms have to do the work. The block limits this to the uninstall.
        newer::NewerApiSeam::Override xpSystem{newer::NewerApiCalls{}};
        ASSERT_TRUE(RunInProcess(medium, {L"-D", kCallerKey})) << "-D: a silent uninstall";
    }
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDevices, k32));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k64));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"brivanezk10"));
}

TEST_F(InstallerRun, CopiedFilesLoseTheirPendingDelete)
{
    const wchar_t sessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    const wchar_t pending[] = L"PendingFileRenameOperations";
    win::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, sessionManager, 0, KEY_ALL_ACCESS | k32, key.put()));
    // The value belongs to the whole system. The test stops here if one exists, because it goes on
    // to overwrite and then delete it.
    ASSERT_EQ(-1, StoredSize(HKEY_LOCAL_MACHINE, sessionManager, pending, k32)) << "the prefix has no pending renames";
    std::wstring consent = L"\\??\\" + medium.installed(L"ZorvikConsent.exe");
    // The value is a list of pairs, source then target, and an empty target means delete at the
    // next start. Here consent and an empty string form the first pair, elsewhere.tmp and an empty
    // string the second, and the last zero ends the list. The zeros are appended one by one
    // because a string literal converted to wstring stops at its first zero.
    std::wstring value = consent + L'\0' + L'\0' + L"\\??\\C:\\elsewhere.tmp" + L'\0' + L'\0' + L'\0';
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), pending, 0, REG_MULTI_SZ,
                                            reinterpret_cast<const BYTE*>(value.data()),
                                            static_cast<DWORD>(value.size() * sizeof(wchar_t))));

    bool installed = RunInProcess(medium, {L"-S", L"-A", kCallerKey});

    std::vector<wchar_t> left(4096, L'\0');
    DWORD size = static_cast<DWORD>(left.size() * sizeof(wchar_t));
    LONG rc = RegQueryValueExW(key.get(), pending, nullptr, nullptr, reinterpret_cast<BYTE*>(left.data()), &size);
    // Read and removed before the first assertion: an ASSERT that fails leaves the function, and
    // the entries would stay in the prefix for later tests.
    RegDeleteValueW(key.get(), pending);
    ASSERT_TRUE(installed);
    ASSERT_EQ(ERROR_SUCCESS, rc);
    std::wstring expected = std::wstring(L"\\??\\C:\\elsewhere.tmp") + L'\0' + L'\0' + L'\0';
    // Built from the size in bytes, since the data holds zeros in the middle. Only the pair of the
    // copied file may be gone; the foreign pair must remain unchanged, with its empty target and
    // the end of the list.
    EXPECT_EQ(expected, std::wstring(left.data(), size / sizeof(wchar_t)));
}

// The medium carries 6.7.0, so an installed 6.7.1 is newer. The run counts as a success but copies
// no programs, creates no guid and starts no EXEC program.
TEST_F(InstallerRun, NewerInstalledCopyOnlyGetsTheInstallDate)
{
    ASSERT_TRUE(medium.FakeInstalledCopy(L"6.7.1"));
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k32));
    EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k64));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"guid", k32));
    EXPECT_EQ(0, MarkerLines(marker));
}

// The version gate is strict: 6.7.0 over 6.7.0 is installed again, and just a higher installed
// version, such as 6.7.1 above, holds the install back.
TEST_F(InstallerRun, SameVersionInstalledIsReplaced)
{
    ASSERT_TRUE(medium.FakeInstalledCopy(L"6.7.0"));
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    EXPECT_TRUE(ProgramsInstalled());
    EXPECT_TRUE(suite::IsBraceGuid(Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32)));
}

TEST_F(InstallerRun, UninstallRemovesFilesAndBothViews)
{
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    ASSERT_TRUE(ProgramsInstalled());
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k64));
    // Drops the line written by the install, so the single line expected at the end belongs to the
    // uninstall.
    ASSERT_TRUE(DeleteFileW(marker.c_str()));

    // Runs the installed copy of SETUP.EXE and not the one on the medium. -R asks for the
    // uninstall and -S keeps it silent, so no answerer is needed.
    ASSERT_EQ(0u, RunProgram(L"\"" + medium.installed(L"UNINSTALLER\\SETUP.EXE") + L"\" -R -S"));

    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(Exists(medium.installed(L"Data\\version.xml")));
    EXPECT_FALSE(Exists(medium.installed(L"RES")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k64));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"brivanezk10"));
    EXPECT_FALSE(Exists(InstallerDataFolder()));
    EXPECT_EQ(1, MarkerLines(marker)) << "EXEC runs before the uninstall pass";
}

TEST_F(InstallerRun, UninstallWithKeepSwitchKeepsTheDataFolder)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    ASSERT_TRUE(Exists(InstallerDataFolder()));
    // -O is the keep switch. The same uninstall without it takes the data folder away, as
    // UninstallRemovesFilesAndBothViews shows with -R -S.
    ASSERT_TRUE(RunInProcess(medium, {L"-D", L"-O", kCallerKey})) << "-D: a silent uninstall";
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_TRUE(Exists(InstallerDataFolder()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
}

TEST_F(InstallerRun, UninstallWithoutQuestionShowsTheFinalMessage)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    // It has to exist before the run, because a message box blocks the run until it is answered.
    // The caption of the question is listed too, so a question shown in spite of -K would be
    // answered and would push the count above one.
    MessageBoxAnswerer answerer({L"Uninstall", L"Uninstall finished"}, IDOK);
    ASSERT_TRUE(RunInProcess(medium, {L"-R", L"-K"}));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    auto seen = answerer.seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"Uninstall finished", seen[0].caption);
    EXPECT_EQ(L"The survey programs were removed.", seen[0].text);
}

TEST_F(InstallerRun, UninstallQuestionAnsweredNo)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    MessageBoxAnswerer answerer({L"Uninstall", L"Uninstall finished"}, IDNO);
    // Without -K and -S the question comes first. Answering No makes the run unsuccessful, and a
    // second box then says that the programs could not be removed completely.
    EXPECT_FALSE(RunInProcess(medium, {L"-R"}));
    EXPECT_TRUE(Exists(medium.installed(L"ZorvikConsent.exe")));
    auto seen = answerer.seen();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(L"Remove Survey Test from this computer?", seen[0].text);
    EXPECT_EQ(L"Survey Test could not be removed completely.", seen[1].text);
}

TEST_F(InstallerRun, HeldInstallerMutexEndsAnInstallButNotAnUninstall)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    // Takes one file away from the finished install. Had the blocked run installed anything, the
    // file would be back.
    ASSERT_TRUE(DeleteFileW((medium.installed(L"ZorvikQuest.exe")).c_str()));
    // The test owns the mutex itself, as another running installer would.
    win::UniqueHandle held(CreateMutexW(nullptr, TRUE, survey::kInstallerMutexName));
    ASSERT_TRUE(static_cast<bool>(held));
    // 7 differs from the 1 the installer writes, so reading 1 afterwards proves that the blocked
    // run reported to its caller even though it installed nothing.
    SetDword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", 7, k32);

    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikQuest.exe"))) << "nothing installed";
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));

    // Runs while the installer mutex is still held, so an uninstall using the same mutex would
    // leave the programs in place.
    ASSERT_EQ(0u, Setup(L"-R -S"));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe"))) << "the uninstall mutex differs";
}

namespace {

// A survey program stand-in holding a survey mutex; ended at scope exit when still running.
class SurveyProgram {
public:
    SurveyProgram(const wchar_t* mutexName, bool obey)
    {
        // The process id keeps test programs running side by side from signalling each other's
        // event.
        std::wstring eventName = L"SurveyPanelReady" + std::to_wstring(GetCurrentProcessId());
        // Created before the program starts, so the program can find it by name. It is a
        // manual-reset event, so a signal set before the wait begins is not lost.
        win::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
        std::wstring line = L"\"" + testsupport::JoinPath(testsupport::ProgramDir(), L"zorvik_panel.exe") + L"\" " +
                            mutexName + (obey ? L" obey " : L" ignore ") + eventName;
        if (process_.StartCommandLine(line))
            started_ = WaitForSingleObject(ready.get(), 20000) == WAIT_OBJECT_0;
    }
    bool started() const { return started_; }
    // With 0 this is a plain look at whether the program has ended already.
    bool EndsWithin(DWORD ms) { return process_.WaitForExit(ms); }

private:
    testsupport::TestProcess process_;  // ended if it still runs
    bool started_ = false;
};

}  // namespace

TEST_F(InstallerRun, RunningSurveyProgramIsClosedFirst)
{
    const wchar_t* names[] = {survey::kConsentMutexName, survey::kPanelMutexName, survey::kQuestAppMutexName};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        SurveyProgram program(name, true);
        ASSERT_TRUE(program.started());
        // One run as its own process; the others in-process, which skip the settling pauses.
        if (name == names[0])
            ASSERT_EQ(0u, Setup(L"-P " + std::wstring(kCallerKey)));
        else
            ASSERT_TRUE(RunInProcess(medium, {L"-P", kCallerKey}));
        // The program was told to obey, so it ends when asked to close. The checks that follow
        // show that the install then went ahead in the same run.
        EXPECT_TRUE(program.EndsWithin(5000));
        EXPECT_TRUE(ProgramsInstalled());
        // Uninstalls so that the next name starts without programs. The result is not looked at
        // here; the check on ZorvikConsent.exe decides.
        RunInProcess(medium, {L"-D", kCallerKey});
        EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    }
}

TEST_F(InstallerRun, SurveyProgramThatRefusesToCloseStopsTheInstall)
{
    // With false the program ignores the request to close. The in-process run gives up after the
    // closeWaitMs of 300 set in SetUp.
    SurveyProgram program(survey::kConsentMutexName, false);
    ASSERT_TRUE(program.started());
    MessageBoxAnswerer answerer({L"Survey Test"}, IDOK);
    EXPECT_FALSE(RunInProcess(medium, {L"-A", kCallerKey}));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32)) << "no changes";
    EXPECT_EQ(0, MarkerLines(marker));
    auto seen = answerer.seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"Survey Test is still running or a file is in use.\nClose it and try again.", seen[0].text);
    // The program must still be running: the installer asks it to close but does not end it by
    // force.
    EXPECT_FALSE(program.EndsWithin(0));
}

TEST_F(InstallerRun, TargetFileInUseStopsTheInstall)
{
    // An empty name gives the target folder itself. It may be there already, which is just as
    // good.
    ASSERT_TRUE(CreateDirectoryW(medium.installed(L"").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW((medium.folder() + L"\\ZorvikQuest.exe").c_str(), medium.installed(L"ZorvikQuest.exe").c_str(),
                          FALSE));
    // Share mode 0 refuses every other attempt to open the file while the handle lives, so the
    // installer cannot replace it.
    win::UniqueFile inUse(CreateFileW(medium.installed(L"ZorvikQuest.exe").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(static_cast<bool>(inUse));
    EXPECT_FALSE(RunInProcess(medium, {L"-S", L"-A", kCallerKey}));
    // ZorvikConsent.exe is not in use, yet it must be missing as well: one blocked file stops the
    // whole install and not just its own copy.
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
}

TEST_F(InstallerRun, MissingAdministratorRightsShowOneBoxEvenWhenSilent)
{
    seams_->hasAdminRights = [] { return false; };
    // The wording follows the kind of run: install, uninstall or change. In the last case -R and
    // -C are given together and -C decides the text. Three of the four cases pass -S, and the box
    // appears all the same.
    struct Case {
        std::vector<std::wstring> args;
        const wchar_t* text;
    } cases[] = {
        {{L"-S", L"-A", kCallerKey}, L"Installing Survey Test needs administrator rights."},
        {{L"-S", L"-R"}, L"Removing Survey Test needs administrator rights.\nAsk an administrator to remove Survey Test."},
        {{L"-C"}, L"Changing Survey Test needs administrator rights.\nAsk an administrator to change Survey Test."},
        {{L"-R", L"-C", L"-S"}, L"Changing Survey Test needs administrator rights.\nAsk an administrator to change Survey Test."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        MessageBoxAnswerer answerer({L"Survey Test"}, IDOK);
        EXPECT_FALSE(RunInProcess(medium, c.args));
        auto seen = answerer.seen();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.text, seen[0].text);
        EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    }
}

// Wine draws message boxes left to right whatever the flags: the flags themselves are checked.
TEST_F(InstallerRun, RightToLeftCatalogueGivesRightToLeftBoxes)
{
    // The catalogue belongs to this test's own medium, so changing it does not affect other tests.
    std::wstring catalogue = medium.folder() + L"\\RES\\MESSAGE\\English\\MESSAGE.INI";
    for (const wchar_t* rtl : {L"0", L"1", L"2"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(rtl)));
        ASSERT_TRUE(WritePrivateProfileStringW(L"STRING", L"RTLREADING", rtl, catalogue.c_str()));
        InstallerMessages messages;
        messages.Load(medium.folder() + L"\\", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        // Shows that the catalogue was really loaded. Without this, the case 0 would also pass if
        // no text had been read at all.
        EXPECT_EQ(L"Survey Test", messages.appName());
        UINT flags = messages.BoxStyle(MB_OK | MB_ICONERROR);
        // With the two right-to-left flags masked out, what is left must be exactly the style
        // passed in: BoxStyle may add to it but not change it.
        EXPECT_EQ(UINT(MB_OK | MB_ICONERROR), flags & ~UINT(MB_RTLREADING | MB_RIGHT));
        // 0 adds neither flag, while 1 and 2 both add the pair.
        UINT rtlFlags = rtl[0] == L'0' ? 0 : MB_RTLREADING | MB_RIGHT;
        EXPECT_EQ(rtlFlags, flags & (MB_RTLREADING | MB_RIGHT));
    }
}

TEST_F(InstallerRun, ConfirmAutoSendStoresTheAnswer)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    struct Case {
        WORD button;
        DWORD stored;
    } cases[] = {{IDYES, 2}, {IDNO, 1}};
    for (const auto& c : cases) {
        MessageBoxAnswerer answerer({L"Brivane Survey Test"}, c.button);
        ASSERT_TRUE(RunInProcess(medium, {L"-C"}));
        ASSERT_EQ(1u, answerer.seen().size());
        EXPECT_EQ(L"May usage information be sent automatically?", answerer.seen()[0].text);
        EXPECT_EQ(c.stored, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    }
}

TEST_F(InstallerRun, NothingHappensWithoutKeyUninstallOrConfirm)
{
    // -A without a key gives the installer no work. That counts as success, so the checks below
    // look for traces of an install instead.
    ASSERT_TRUE(RunInProcess(medium, {L"-A"}));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
}

namespace {

// Replaces the real version query and reports system 11.0, the number the cases in
// ZorvikLinkDecidesOnNewSystems are measured against.
bool NewSystem(OSVERSIONINFOEXW& v)
{
    v = OSVERSIONINFOEXW{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwMajorVersion = 11;
    v.dwMinorVersion = 0;
    v.dwPlatformId = VER_PLATFORM_WIN32_NT;
    return true;
}

// An in-process run is a run of this test program: ZorvikLink goes beside it, as it ships
// beside SETUP.EXE. Once loaded it stays loaded until the process ends, so it stays there.
std::wstring ZorvikLinkBesideThisProgram()
{
    return testsupport::JoinPath(testsupport::ProgramDir(), L"ZORVIKLINK.DLL");
}

// The library is kept in a subfolder until now, so that a run can first be tried without it.
bool PlaceZorvikLink()
{
    return CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"zorvik_link\\ZORVIKLINK.dll").c_str(),
                     ZorvikLinkBesideThisProgram().c_str(), FALSE) != FALSE;
}

}  // namespace

TEST_F(InstallerRun, ZorvikLinkDecidesOnNewSystems)
{
    seams_->readOsVersion = NewSystem;
    // Once loaded ZorvikLink stays loaded: its absence is tried first.
    DeleteFileW(testsupport::JoinPath(testsupport::SystemDir(), L"ZORVIKLINK.dll").c_str());
    DeleteFileW(ZorvikLinkBesideThisProgram().c_str());
    RunInProcess(medium, {L"-S", L"-A", kCallerKey});
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe"))) << "without ZorvikLink: unsupported";
    ASSERT_TRUE(PlaceZorvikLink());
    // Each entry reads program version = first unsupported system, both as major and minor in 16
    // bits. 00060007=000C0000 means that 6.7 is unsupported from 12.0 on, so it installs on 11.0
    // and stores 12 and 0. 0006FFFF covers 6.7 too, and its 000B0002 is 11.2, still above 11.0.
    // 00050001 is 5.1 and does not cover 6.7.
    struct Case {
        const wchar_t* list;
        bool installs;
        DWORD major, minor;
    } cases[] = {
        {L"fail", false, 0, 0},
        {L"00050001=000A0000", false, 0, 0},        // nothing for this program: unsupported
        {L"00060007=000B0000", false, 0, 0},        // 11.0 is the first unsupported one
        {L"00060007=000C0000", true, 12, 0},
        {L"0006FFFF=000B0002", true, 11, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.list)));
        // Removes the limits stored for an earlier case, so that the values read below come from
        // this one.
        ClearSuiteStore();
        SetEnvironmentVariableW(L"ZORVIKLINK_STANDIN", c.list);
        RunInProcess(medium, {L"-S", L"-A", kCallerKey});
        EXPECT_EQ(c.installs, Exists(medium.installed(L"ZorvikConsent.exe")));
        if (c.installs) {
            for (REGSAM view : {k32, k64}) {
                EXPECT_EQ(c.major, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", view));
                EXPECT_EQ(c.minor, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMinor", view));
            }
            // Without this the programs would still be there in the next case and would look like
            // an install.
            RunInProcess(medium, {L"-D", kCallerKey});
        }
    }
    SetEnvironmentVariableW(L"ZORVIKLINK_STANDIN", nullptr);
}

// The second look after a successful pass finds the system unsupported: the run ends there.
TEST_F(InstallerRun, SystemUnsupportedAfterThePassEndsTheRun)
{
    seams_->readOsVersion = NewSystem;
    ASSERT_TRUE(PlaceZorvikLink());
    // The answers are parted by a bar and used in turn: the first look gets 12.0 and lets the pass
    // run on 11.0, the second gets fail.
    SetEnvironmentVariableW(L"ZORVIKLINK_STANDIN", L"00060007=000C0000|fail");
    EXPECT_TRUE(RunInProcess(medium, {L"-S", L"-A", kCallerKey}));
    SetEnvironmentVariableW(L"ZORVIKLINK_STANDIN", nullptr);
    EXPECT_TRUE(Exists(medium.installed(L"ZorvikConsent.exe"))) << "the pass ran";
    EXPECT_EQ(0, MarkerLines(marker)) << "no EXEC program";
    // The date, the guid and the data folder come after the second look, so none of them may
    // exist, although the files were copied and the run counts as a success.
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k32));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"guid", k32));
    EXPECT_FALSE(Exists(InstallerDataFolder()));
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
}

// The uninstaller of an installed copy reads its texts from beside itself, and its own
// uninstall pass removes them: the final message is still shown.
TEST_F(InstallerRun, InstalledUninstallerWithoutQuestionShowsTheFinalMessage)
{
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));
    const std::wstring catalogue = medium.installed(L"UNINSTALLER\\RES\\MESSAGE\\English\\MESSAGE.INI");
    // Checked before the uninstall, so that its absence later means it was removed while the
    // uninstaller was still running.
    ASSERT_TRUE(Exists(catalogue));
    MessageBoxAnswerer answerer({L"Uninstall", L"Uninstall finished"}, IDOK);
    ASSERT_EQ(0u, RunProgram(L"\"" + medium.installed(L"UNINSTALLER\\SETUP.EXE") + L"\" -R -K"));
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(Exists(catalogue)) << "the uninstall took the catalogue with it";
    auto seen = answerer.seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"Uninstall finished", seen[0].caption);
    EXPECT_EQ(L"The survey programs were removed.", seen[0].text);
}

namespace {

// Runs with the current folder set to folder for the length of the call.
template <typename Fn>
auto InFolder(const std::wstring& folder, Fn&& fn)
{
    // The current folder belongs to the whole process, so it is noted here and set back before the
    // result is returned. fn must return a value, since result cannot hold void.
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(folder.c_str());
    auto result = fn();
    SetCurrentDirectoryW(before);
    return result;
}

// Has the form of SHGetFolderPathW. It fails and also empties the buffer, so a caller finds no
// path whether it looks at the return value or at the text.
HRESULT WINAPI NoFolder(HWND, int, HANDLE, DWORD, LPWSTR path)
{
    path[0] = L'\0';
    return E_FAIL;
}

}  // namespace

// Without its own folder the installer would read SETUP.INI from the current folder: a medium
// there is not installed.
TEST_F(InstallerRun, UnknownProgramFolderRefusesToRun)
{
    MessageBoxAnswerer answerer({L"Setup"}, IDOK);
    bool succeeded = InFolder(medium.folder(), [] {
        // The current folder holds a complete medium, so this run would install if the empty
        // folder were simply put in front of SETUP.INI.
        InstallerApp app(L"", {L"-S", L"-A", kCallerKey});
        app.Run();
        return app.succeeded();
    });
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
    // SetUp deleted the key, so this 1 comes from the run that refused. The value tells the caller
    // that setup has ended, not that anything was installed.
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
    // The box appears although -S was given.
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ(L"The setup program cannot find its own folder and stops without changes.", answerer.seen()[0].text);
}

// Without the common application-data folder the data folder is a bare name; an uninstall
// leaves a folder of that name in the current folder alone.
TEST_F(InstallerRun, UninstallNeverDeletesARelativeDataFolder)
{
    ASSERT_TRUE(RunInProcess(medium, {L"-A", kCallerKey}));
    testsupport::TempDir current(L"setupcwd");
    const std::wstring bystander = current.file(L"BrivaneZORVIK");
    ASSERT_TRUE(CreateDirectoryW(bystander.c_str(), nullptr));
    // A file inside makes the check sharper: deleting the folder with its contents would take it
    // along.
    ASSERT_TRUE(testsupport::WriteBytes(testsupport::JoinPath(bystander, L"keep.txt"), "x", 1));
    {
        // Confined to this block, so that TearDown finds the real data folder again and can remove
        // it.
        InstallerSeam::Override unreadable;
        unreadable->getFolderPath = NoFolder;
        // Makes sure that the bare name matches the bystander folder. If the name changed, the
        // test would pass without testing anything.
        ASSERT_EQ(L"BrivaneZORVIK", InstallerDataFolder());
        EXPECT_TRUE(InFolder(current.path(), [&] { return RunInProcess(medium, {L"-D", kCallerKey}); }));
    }
    EXPECT_FALSE(Exists(medium.installed(L"ZorvikConsent.exe"))) << "the uninstall ran";
    EXPECT_TRUE(Exists(testsupport::JoinPath(bystander, L"keep.txt")));
}

// Needs a medium whose target folder contains a blank, which the fixture does not offer. It
// therefore does without InstallerRun and has to set up and clean up by itself.
TEST(InstallerPaths, ProgramsInFoldersWithBlanksAreStartedQuoted)
{
    Medium medium(L"6.7.0", L"Survey Programs");
    ASSERT_TRUE(medium.ready());
    ClearSuiteStore();
    testsupport::TempDir scratch(L"setupquote");
    std::wstring marker = scratch.file(L"exec.log");
    SetEnvironmentVariableW(L"EXEC_MARKER_FILE", marker.c_str());
    // What an unquoted "...\Survey Programs\x.exe" would start first.
    std::wstring planted = medium.targetParent() + L"\\Survey.exe";
    ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"exec_marker.exe").c_str(), planted.c_str(),
                          FALSE));
    InstallerSeam::Override seams;
    seams->settleDelayMs = 0;

    // The second install runs the old copy's SETUP.EXE from the folder with a blank.
    for (int run = 0; run < 2; ++run)
        InstallerApp(medium.folder() + L"\\", {L"-S", L"-A", kCallerKey}).Run();

    std::string lines = testsupport::ReadBytes(marker);
    // One line comes from the first install and two from the second: the old copy's uninstall,
    // then the new install.
    EXPECT_EQ(3, MarkerLines(marker)) << lines;
    EXPECT_EQ(std::string::npos, lines.find("Survey.exe")) << lines;
    EXPECT_TRUE(Exists(medium.installed(L"ZorvikConsent.exe")));
    // Cleared before the last uninstall, whose own EXEC program need not write to the marker file
    // any more.
    SetEnvironmentVariableW(L"EXEC_MARKER_FILE", nullptr);
    *seams = InstallerSeams::Real();
    // Removes the installed programs before the registry keys and the data folder are cleared, as
    // no TearDown does it for this test.
    InstallerApp(medium.folder() + L"\\", {L"-D", kCallerKey}).Run();
    ClearSuiteStore();
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kCallerKey);
    DeleteKeyTree(HKEY_CLASSES_ROOT, L"brivanezk10");
    DeleteFolderTree(InstallerDataFolder());
}

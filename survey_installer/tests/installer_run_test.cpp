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
#include "message_box_answerer.h"
#include "registry_probe.h"
#include "survey_mutexes.h"
#include "test_support.h"
#include "win_handles.h"

using namespace installertest;

namespace {

constexpr wchar_t kCallerKey[] = L"Software\\BrivaneTest\\SurveySetupCaller";
constexpr wchar_t kDevices[] = L"Software\\Brivane\\ZORVIK\\InstalledDevice";
constexpr REGSAM k32 = KEY_WOW64_32KEY;
constexpr REGSAM k64 = KEY_WOW64_64KEY;

class InstallerRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(medium.ready()) << "medium could not be built";
        ClearSuiteStore();
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kCallerKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, L"brivanezk10");
        SetEnvironmentVariableW(L"EXEC_MARKER_FILE", marker.c_str());
        Seams() = DefaultSeams();
        Seams().closeWaitMs = 300;
        Seams().settleDelayMs = 0;
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"EXEC_MARKER_FILE", nullptr);
        Seams() = DefaultSeams();
        ClearSuiteStore();
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kCallerKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, L"brivanezk10");
        DeleteFolderTree(InstallerDataFolder());
    }

    DWORD Setup(const std::wstring& args)
    {
        return RunProgram(L"\"" + medium.setupExe() + L"\" " + args);
    }
    // The caller's key with language values, as a setup hands it over.
    void PrepareCallerKey(DWORD primary, DWORD sub)
    {
        SetDword(HKEY_LOCAL_MACHINE, kCallerKey, L"PRIMARY_LANGID", primary, k32);
        SetDword(HKEY_LOCAL_MACHINE, kCallerKey, L"SUB_LANGID", sub, k32);
    }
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
    std::wstring marker = scratch.file(L"exec.log");
};

}  // namespace

TEST_F(InstallerRun, FreshInstallWritesFilesStoreAndCompletion)
{
    PrepareCallerKey(0x09, 0x01);
    ASSERT_EQ(0u, Setup(L"-A " + std::wstring(kCallerKey)));

    EXPECT_TRUE(ProgramsInstalled());
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kCallerKey, L"APPLICATION_COMPLETED", k32));
    for (REGSAM view : {k32, k64}) {
        SCOPED_TRACE(view == k32 ? "32-bit view" : "64-bit view");
        EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", view));
        EXPECT_EQ(38u, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", view).size());
    }
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32), Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k64));
    EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"AutoSendDate", k32));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k64)) << "AutoSend lives in the 32-bit view only";
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"PRIMARY_LANGID", k64));
    EXPECT_EQ(9u, Dword(HKEY_LOCAL_MACHINE, kStore, L"PRIMARY_LANGID", k32));
    EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, kStore, L"SUB_LANGID", k32));
    EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, kDevices, L"NEW_SEND_INFO_AGREE", k32));
    EXPECT_EQ(0, StoredSize(HKEY_LOCAL_MACHINE, kDevices, L"NEW_DATE", k32)) << "mode 1: empty NEW_DATE";
    EXPECT_EQ(medium.target(), Text(HKEY_LOCAL_MACHINE, L"Software\\Brivane\\ZORVIK\\Programs", L"Folder", k32));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"brivanezk10"));
    EXPECT_TRUE(Exists(InstallerDataFolder()));
    EXPECT_EQ(1, MarkerLines(marker)) << "the EXEC program runs once after the install";
}

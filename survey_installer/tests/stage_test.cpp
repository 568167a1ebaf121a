// ZorvikStage's DriverFileInstaller loaded from a medium, as the launcher's DLL action does.
#include <gtest/gtest.h>

#include <windows.h>

#include "installer_cleanup.h"
#include "medium.h"
#include "registry_probe.h"
#include "suite_registry.h"

using namespace installertest;

namespace {

constexpr REGSAM k32 = KEY_WOW64_32KEY;
constexpr REGSAM k64 = KEY_WOW64_64KEY;
using DriverFileInstallerFn = DWORD(WINAPI*)(DWORD, DWORD);

// Loads the medium's copy, calls the export and unloads it again.
DWORD CallStage(const Medium& medium)
{
    // The full path makes sure the medium's own copy is loaded, not one found on the DLL search
    // path.
    HMODULE stage = LoadLibraryW((medium.folder() + L"\\ZorvikStage.dll").c_str());
    // Load failure and a missing export give different codes, so a failed comparison with 0 tells
    // which step went wrong.
    if (!stage)
        return 0xFFFF0001;
    auto fn = reinterpret_cast<DriverFileInstallerFn>(reinterpret_cast<void*>(GetProcAddress(stage, "DriverFileInstaller")));
    DWORD result = fn ? fn(7, 8) : 0xFFFF0002;
    FreeLibrary(stage);
    return result;
}

// GoogleTest builds a new fixture for each test, so each one gets its own medium and target
// folder. A failed assertion in SetUp skips the test body, but TearDown still clears the store.
class Preinstall : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(medium.ready());
        ClearSuiteStore();
    }
    void TearDown() override { ClearSuiteStore(); }
    Medium medium;
};

}  // namespace

TEST_F(Preinstall, InstallsThePreinstallSectionAndFillsMissingValues)
{
    EXPECT_EQ(0u, CallStage(medium));
    EXPECT_TRUE(Exists(medium.installed(L"UNINSTALLER\\SETUP.EXE")));
    EXPECT_TRUE(Exists(medium.installed(L"ZorvikConsent.exe")));
    EXPECT_FALSE(Exists(medium.installed(L"Data\\version.xml"))) << "only section PREINSTALL";
    // The store was cleared in SetUp, so what is found here was written by the call, and it must
    // be present in both views.
    for (REGSAM view : {k32, k64}) {
        SCOPED_TRACE(view == k32 ? "32-bit view" : "64-bit view");
        EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", view));
        EXPECT_TRUE(suite::IsBraceGuid(Text(HKEY_LOCAL_MACHINE, kStore, L"guid", view)));
        EXPECT_EQ(11u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", view));
        EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMinor", view));
    }
}

TEST_F(Preinstall, KeepsAValidGuidAndInstallDate)
{
    const wchar_t guid[] = L"{00000000-0000-0000-0000-000000000000}";
    SetText(HKEY_LOCAL_MACHINE, kStore, L"guid", guid, k32);
    SetQword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", 0x01DC000000000001ULL, k32);
    // 12 and 5 differ from the 11 and 0 that the test above expects for missing values, so an
    // overwrite would show.
    SetDword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", 12, k32);
    SetDword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMinor", 5, k32);
    EXPECT_EQ(0u, CallStage(medium));
    EXPECT_TRUE(Exists(medium.installed(L"ZorvikQuest.exe")));
    EXPECT_EQ(guid, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32));
    EXPECT_EQ(0x01DC000000000001ULL, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k32));
    EXPECT_EQ(12u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", k32));
    EXPECT_EQ(5u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMinor", k32));
}

TEST_F(Preinstall, VersionGateReadsTwoNumbersOnly)
{
    // The medium carries 6.7.0. Installed 6.8.0 and 7.0.1 are higher in the first two numbers and
    // stop the run, while 6.7.9 is higher only in the third number and does not.
    struct Case {
        const wchar_t* installed;
        bool runs;
    } cases[] = {{L"6.8.0", false}, {L"7.0.1", false}, {L"6.7.9", true}, {L"6.7.0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.installed)));
        // Each case needs its own medium and target, or files installed by an earlier case would
        // satisfy the checks below.
        Medium fresh;
        ASSERT_TRUE(fresh.ready());
        ClearSuiteStore();
        ASSERT_TRUE(fresh.FakeInstalledCopy(c.installed));
        // The result is 0 whether or not the gate lets the run through, so only the file and the
        // store key tell the cases apart.
        EXPECT_EQ(0u, CallStage(fresh));
        EXPECT_EQ(c.runs, Exists(fresh.installed(L"ZorvikConsent.exe")));
        EXPECT_EQ(c.runs, KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
    }
}

TEST_F(Preinstall, WithoutControlFileNothingHappens)
{
    // The medium was complete until here, so the missing SETUP.INI is the only difference from the
    // first test.
    ASSERT_TRUE(DeleteFileW((medium.folder() + L"\\SETUP.INI").c_str()));
    EXPECT_EQ(0u, CallStage(medium));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32));
}

// The machine table: real calls by default, overrides that end with their scope, and the entries
// of optional libraries bound by name.
#include <gtest/gtest.h>

#include "machine_table.h"
#include "scratch_key.h"
#include "test_support.h"

namespace {

void NoSleep(DWORD) {}
BOOL WINAPI NoMedium(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD)
{
    SetLastError(ERROR_NOT_READY);
    return FALSE;
}

// C: is a fixed drive of the prefix: its volume can always be read.
BOOL ReadVolumeOfC()
{
    DWORD serial = 0;
    return Machine().getVolumeInformation(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
}

TEST(MachineTable, DefaultsAreTheRealCalls)
{
    const MachineTable real = MachineTable::Real();
    EXPECT_EQ(real.getVolumeInformation, Machine().getVolumeInformation);
    EXPECT_EQ(real.sleep, Machine().sleep);
    EXPECT_EQ(&GetVolumeInformationW, Machine().getVolumeInformation);
    EXPECT_EQ(&DeviceIoControl, Machine().deviceIoControl);
    EXPECT_TRUE(ReadVolumeOfC());
}

TEST(MachineTable, OverrideRestoresTheRealCallAfterItsScope)
{
    {
        MachineSeam::Override machine;
        machine->getVolumeInformation = NoMedium;
        machine->sleep = NoSleep;
        EXPECT_FALSE(ReadVolumeOfC());
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_READY), GetLastError());
        EXPECT_EQ(&NoSleep, Machine().sleep);
    }
    EXPECT_EQ(&GetVolumeInformationW, Machine().getVolumeInformation);
    EXPECT_TRUE(ReadVolumeOfC());
    EXPECT_EQ(MachineTable::Real().sleep, Machine().sleep);
}

// The real entry writes the user's RunOnce key, which Wine runs at the next start of the prefix:
// its writer is shown on a throwaway key instead.
TEST(MachineTable, RunOnceValueHoldsTheCommandLine)
{
    const testsupport::ScratchKey scratch(L"RunOnce");
    const std::wstring command = L"\"C:\\ProgramData\\Kelvor.exe\" \"D:\\\\\"";
    ASSERT_TRUE(WriteRunOnceValue(scratch.root(), scratch.path().c_str(), command.c_str()));
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value), type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(scratch.root(), scratch.path().c_str(), L"RunBrivaneKelvor", RRF_RT_ANY,
                                          &type, value, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(command, value);
    EXPECT_EQ((command.size() + 1) * sizeof(wchar_t), size) << "the length includes the terminating NUL";
    EXPECT_FALSE(WriteRunOnceValue(scratch.root(), scratch.path().c_str(), L"")) << "nothing to run";
}

TEST(MachineTable, AutoRunPolicyRoundTripsThroughTheUsersPolicyKey)
{
    const DWORD saved = Machine().readAutoRunPolicy();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER,
                                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    Machine().writeAutoRunPolicy(saved | 0x24);
    EXPECT_EQ(saved | 0x24, Machine().readAutoRunPolicy());
    Machine().writeAutoRunPolicy(saved);
    EXPECT_EQ(saved, Machine().readAutoRunPolicy());
}

// Wine answers these truthfully enough to show that each library was loaded and its entry bound:
// a missing binding would report failure.
TEST(MachineTable, OptionalLibrariesAreLoadedByName)
{
    DWORD flags = 0;
    EXPECT_TRUE(Machine().internetGetConnectedState(&flags));
    EXPECT_EQ(PrintUiCall::Called, Machine().printUIEntry(nullptr, GetModuleHandleW(nullptr), L"/?", SW_HIDE));
    EXPECT_EQ(PrintUiCall::Called, Machine().printUIEntry(nullptr, nullptr, L"/?", SW_HIDE));
}

// No pending installation, and no function to ask, both mean idle.
TEST(MachineTable, PendingInstallationsAreWaitedForThroughSetupApi)
{
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), Machine().cmpWaitNoPendingInstallEvents(0));
}

TEST(MachineTable, WaitsAreTheRealOnesByDefault)
{
    EXPECT_EQ(5000u, Machine().waitLength(5000));
}

}  // namespace

// What Wine answers: an elevated token, and the prefix user as the owner of every file (it keeps
// no owners). The owner of a missing path cannot be read.
TEST(MachineTable, ElevationAndOwnersAreTheRealOnesByDefault)
{
    EXPECT_TRUE(Machine().isElevated());
    testsupport::TempDir dir(L"kvowner");
    std::wstring sid;
    ASSERT_TRUE(Machine().fileOwner(dir.path().c_str(), sid));
    EXPECT_EQ(0u, sid.find(L"S-1-")) << sid;
    std::wstring missing = L"unchanged";
    EXPECT_FALSE(Machine().fileOwner(dir.file(L"missing").c_str(), missing));
    EXPECT_EQ(L"unchanged", missing);
}

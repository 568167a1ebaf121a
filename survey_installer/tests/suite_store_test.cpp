// The suite registry store routines against the real registry of the prefix (both views).
#include <gtest/gtest.h>

#include "installed_devices.h"
#include "registry_probe.h"
#include "suite_registry.h"

using namespace installertest;

namespace {

// Lies below kStore, so ClearSuiteStore removes the device tree together with the store.
constexpr wchar_t kDevices[] = L"Software\\Brivane\\ZORVIK\\InstalledDevice";
constexpr REGSAM k32 = KEY_WOW64_32KEY;
constexpr REGSAM k64 = KEY_WOW64_64KEY;

// The tests share the real machine-wide registry, so the store is cleared before each test against
// leftovers and after it to leave none.
class SuiteStore : public testing::Test {
protected:
    void SetUp() override { ClearSuiteStore(); }
    void TearDown() override { ClearSuiteStore(); }
};

std::wstring Key(const std::wstring& sub) { return std::wstring(kDevices) + L"\\" + sub; }

}  // namespace

TEST_F(SuiteStore, GuidKeptOnlyInBraceForm)
{
    struct Case {
        const wchar_t* stored;
        bool kept;
    } cases[] = {
        {L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
        {L"{00000000-0000-0000-0000-000000000000}", true},
        {L"not-a-guid", false},
        {L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
        {L"", false},
    };
    // The store is not cleared between cases; each one overwrites the guid value in the 32-bit
    // view first.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
        SetText(HKEY_LOCAL_MACHINE, kStore, L"guid", c.stored, k32);
        std::wstring kept = suite::LoadValidGuid();
        EXPECT_EQ(c.kept ? std::wstring(c.stored) : std::wstring(), kept);
        // For a rejected guid this passes an empty string, and the checks below expect a
        // well-formed guid to be written all the same.
        suite::WriteSuiteGuid(kept);
        std::wstring written = Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k32);
        EXPECT_TRUE(suite::IsBraceGuid(written)) << testing::PrintToString(written);
        if (c.kept) {
            EXPECT_EQ(c.stored, written);
        }
        EXPECT_EQ(written, Text(HKEY_LOCAL_MACHINE, kStore, L"guid", k64)) << "both views";
        // A brace guid has 38 characters, so with its terminator it takes 39 * 2 = 78 bytes.
        EXPECT_EQ(long((written.size() + 1) * 2), StoredSize(HKEY_LOCAL_MACHINE, kStore, L"guid", k32))
            << "the terminator is counted";
    }
}

TEST_F(SuiteStore, InstallDateInBothViewsAndMirroredUnsupportVersion)
{
    EXPECT_FALSE(suite::ReadInstallDate());
    suite::WriteInstallDate();
    EXPECT_TRUE(suite::ReadInstallDate());
    EXPECT_NE(0u, Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k32));
    // Equal values show that one time stamp went to both views, not two taken one after the other.
    EXPECT_EQ(Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k32),
              Qword(HKEY_LOCAL_MACHINE, kStore, L"InstallDate", k64));
    DWORD major = 0, minor = 0;
    EXPECT_FALSE(suite::ReadUnsupportVersion(major, minor));
    // These writes reach only the 32-bit view, as the check on the 64-bit view below confirms; the
    // mirror call has to fill the other one.
    suite::WriteMachineDword(suite::kStoreKey, L"UnsupportMajor", 12);
    suite::WriteMachineDword(suite::kStoreKey, L"UnsupportMinor", 3);
    ASSERT_TRUE(suite::ReadUnsupportVersion(major, minor));
    EXPECT_EQ(12u, major);
    EXPECT_EQ(3u, minor);
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", k64));
    // Without WoW64 there is no separate second view to mirror into, so the remaining checks would
    // mean nothing.
    ASSERT_TRUE(suite::IsRunningOnWow64()) << "the tests run in a WoW64 prefix";
    suite::MirrorUnsupportVersion(major, minor);
    EXPECT_EQ(12u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMajor", k64));
    EXPECT_EQ(3u, Dword(HKEY_LOCAL_MACHINE, kStore, L"UnsupportMinor", k64));
}

// The three devices differ in what they lack: DevA is complete with one serial, DevB has no
// serial, and DevC has a serial but no DEVICENAME and no SEND_INFO_AGREE.
TEST_F(SuiteStore, DeviceTreeSurvivesASaveAfterTheStoreWasRemoved)
{
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"ENQTYPE", L"ENQ_TYPE1", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"DEVICENAME", L"Brivane PX-7", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"DISP_WARNING", L"1", k32);
    SetDword(HKEY_LOCAL_MACHINE, Key(L"DevA\\SN0001"), L"SEND_INFO_AGREE", 2, k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevA\\SN0001"), L"DATE", L"2026-01-09_10:11:12", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevB"), L"ENQTYPE", L"ENQ_TYPE2", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevB"), L"DEVICENAME", L"No serials", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevB"), L"DISP_WARNING", L"dropped", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevC"), L"ENQTYPE", L"ENQ_TYPE3", k32);
    SetText(HKEY_LOCAL_MACHINE, Key(L"DevC\\SN0002"), L"DATE", L"d", k32);

    // The load has to come before the store is cleared, because the save can then draw only on
    // what is held in memory. The count check stops the test early if the load found too little.
    suite::LoadInstalledDevices();
    ASSERT_EQ(3u, suite::Snapshot().size());
    ClearSuiteStore();
    suite::SaveInstalledDevices();

    EXPECT_EQ(L"ENQ_TYPE1", Text(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"ENQTYPE", k32));
    EXPECT_EQ(L"Brivane PX-7", Text(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"DEVICENAME", k32));
    EXPECT_EQ(L"1", Text(HKEY_LOCAL_MACHINE, Key(L"DevA"), L"DISP_WARNING", k32));
    EXPECT_EQ(2u, Dword(HKEY_LOCAL_MACHINE, Key(L"DevA\\SN0001"), L"SEND_INFO_AGREE", k32));
    EXPECT_EQ(L"2026-01-09_10:11:12", Text(HKEY_LOCAL_MACHINE, Key(L"DevA\\SN0001"), L"DATE", k32));
    EXPECT_EQ(L"No serials", Text(HKEY_LOCAL_MACHINE, Key(L"DevB"), L"DEVICENAME", k32));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, Key(L"DevB"), L"DISP_WARNING", k32))
        << "a device without serials loses DISP_WARNING";
    // A size of 0 means the value exists without even a terminator; an absent value would give -1.
    EXPECT_EQ(0, StoredSize(HKEY_LOCAL_MACHINE, Key(L"DevC"), L"DEVICENAME", k32)) << "missing name comes back empty";
    // Dword returns 0xDEADBEEF for an absent value, so 0 proves that the save wrote a default.
    EXPECT_EQ(0u, Dword(HKEY_LOCAL_MACHINE, Key(L"DevC\\SN0002"), L"SEND_INFO_AGREE", k32));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDevices, k64)) << "the device tree lives in the 32-bit view";
}

TEST_F(SuiteStore, NewDeviceDefaultsPerInstallMode)
{
    struct Case {
        int mode;
        DWORD agree;
        bool stamped;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 1, true}, {3, 0, false}, {4, 0, true}};
    // The store is kept between modes, so mode 3 also shows that the agreement and date left by
    // mode 2 are reset to 0 and to an empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        suite::WriteNewDeviceDefaults(c.mode);
        EXPECT_EQ(c.agree, Dword(HKEY_LOCAL_MACHINE, kDevices, L"NEW_SEND_INFO_AGREE", k32));
        std::wstring date = Text(HKEY_LOCAL_MACHINE, kDevices, L"NEW_DATE", k32);
        if (c.stamped) {
            // The expected form is that of 2026-01-09_10:11:12, which has 19 characters and the
            // underscore at index 10.
            ASSERT_EQ(19u, date.size()) << testing::PrintToString(date);
            EXPECT_EQ(L'_', date[10]);
        } else {
            // Text gives "(missing)" for an absent value, so an empty result proves that an empty
            // date was stored.
            EXPECT_EQ(L"", date);
        }
    }
}

TEST_F(SuiteStore, AutoSendChoiceNeedsAnExistingStore)
{
    suite::WriteAutoSendChoice(2);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore, k32)) << "written only into an existing key";
    // Writing the install date creates the store key, which is what the second attempt needs to
    // succeed.
    suite::WriteInstallDate();
    suite::WriteAutoSendChoice(2);
    EXPECT_EQ(2u, Dword(HKEY_LOCAL_MACHINE, kStore, L"AutoSend", k32));
    EXPECT_NE(0u, suite::ReadAutoSendDate());
}

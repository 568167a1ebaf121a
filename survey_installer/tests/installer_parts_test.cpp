// Table tests of the installer's parts: switches, DriverVer comparison, guid validation,
// queue callback results, pending-delete lists, ZorvikLink's list and message placeholders.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include "driver_version.h"
#include "installer_cleanup.h"
#include "installer_messages.h"
#include "installer_switches.h"
#include "os_support.h"
#include "queue_callbacks.h"
#include "suite_registry.h"

namespace {
// Fixed answers for the analysis callback, so the -E rows do not depend on the machine running the
// test.
unsigned long AnalysisOne() { return 1; }
unsigned long AnalysisZero() { return 0; }
}  // namespace

// The rows fix the parser's rules. Letters count in either case, and -Rxyz still acts as -R. The
// last mode switch wins: -P then -A gives 1, -A then -P gives 4. -E takes its mode from the
// analysis answer, 2 for one and 4 for zero. Unknown switches and a lone hyphen change nothing.
// With two plain arguments the later one becomes the key path.
TEST(InstallerSwitches, Table)
{
    struct Case {
        std::vector<std::wstring> args;
        unsigned long (*analysis)();
        int mode;
        bool c, k, o, r, s;
        // nullptr means that no key path is expected.
        const wchar_t* key;
    } cases[] = {
        {{}, AnalysisZero, 0, false, false, false, false, false, nullptr},
        {{L"-A", L"Software\\Caller"}, AnalysisZero, 1, false, false, false, false, false, L"Software\\Caller"},
        {{L"-b"}, AnalysisZero, 2, false, false, false, false, false, nullptr},
        {{L"-D"}, AnalysisZero, 3, false, false, false, false, false, nullptr},
        {{L"-E"}, AnalysisOne, 2, false, false, false, false, false, nullptr},
        {{L"-E"}, AnalysisZero, 4, false, false, false, false, false, nullptr},
        {{L"-P", L"-A"}, AnalysisZero, 1, false, false, false, false, false, nullptr},
        {{L"-A", L"-P"}, AnalysisZero, 4, false, false, false, false, false, nullptr},
        {{L"-Rxyz", L"-k", L"-o", L"-s"}, AnalysisZero, 0, false, true, true, true, true, nullptr},
        {{L"-C", L"-Z", L"-"}, AnalysisZero, 0, true, false, false, false, false, nullptr},
        {{L"first", L"-S", L"second"}, AnalysisZero, 0, false, false, false, false, true, L"second"},
    };
    for (const auto& c : cases) {
        InstallerSwitches s = ParseSwitches(c.args, c.analysis);
        std::wstring joined;
        for (const auto& a : c.args)
            joined += a + L" ";
        // Puts the row's arguments into a failure report, since the checks below are shared by the
        // whole table.
        SCOPED_TRACE(testing::PrintToString(joined));
        EXPECT_EQ(c.mode, s.mode);
        EXPECT_EQ(c.c, s.confirmAutoSend);
        EXPECT_EQ(c.k, s.noQuestion);
        EXPECT_EQ(c.o, s.keepDataFolder);
        EXPECT_EQ(c.r, s.uninstall);
        EXPECT_EQ(c.s, s.silent);
        EXPECT_EQ(c.key != nullptr, s.hasKeyPath);
        // The text is compared just for rows that expect a key; for the others hasKeyPath being
        // false is the whole check.
        if (c.key) {
            EXPECT_EQ(c.key, s.keyPath);
        }
    }
}

// Parts may be decimal, hex or octal: 0x8 and 010 both give 8. Blanks and empty parts are passed
// over, so " 6 .\t7..2" reads as 6, 7, 2, and text without numbers gives zeros.
TEST(DriverVersion, ParsingAndComparison)
{
    struct Case {
        const wchar_t* text;
        long a, b, c;
        // The two limits differ in the third number: 6.7.1 is newer for the installer but not for
        // the preinstaller, while 6.8.0 is newer for both. 6.7.0 itself is newer for neither, and
        // 6.6.99 shows that a high last number does not outweigh a lower second one.
        bool newerForInstaller, newerForPreinstaller;
    } cases[] = {
        {L"6.7.0", 6, 7, 0, false, false},   {L"6.7.1", 6, 7, 1, true, false},
        {L"6.7.9", 6, 7, 9, true, false},    {L"6.8.0", 6, 8, 0, true, true},
        {L"7.0.0", 7, 0, 0, true, true},     {L"6.6.99", 6, 6, 99, false, false},
        {L"5.99.99", 5, 99, 99, false, false}, {L" 6 .\t7..2", 6, 7, 2, true, false},
        {L"0x6.0x8.0", 6, 8, 0, true, true}, {L"06.010.0", 6, 8, 0, true, true},
        {L"", 0, 0, 0, false, false},        {L"garbage", 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        CopyVersion v = ParseCopyVersion(c.text);
        EXPECT_EQ(c.a, v.parts[0]);
        EXPECT_EQ(c.b, v.parts[1]);
        EXPECT_EQ(c.c, v.parts[2]);
        EXPECT_EQ(c.newerForInstaller, IsNewerThanInstaller(v));
        EXPECT_EQ(c.newerForPreinstaller, IsNewerThanPreinstaller(v));
    }
}

// The invalid rows fail at different steps. The bare UUID has 36 characters and the one lacking a
// hyphen 37, so the length refuses both. The x...y row has the right 38 but no braces, and the row
// ending in Z gets as far as the UUID parser, which rejects the digit. An all-zero UUID and
// lower-case digits are valid.
TEST(SuiteGuid, BraceFormValidation)
{
    struct Case {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
        {L"{00000000-0000-0000-0000-000000000000}", true},
        {L"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", true},
        {L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
        {L"x0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0y", false},
        {L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FZ}", false},
        {L"{0F1E2D3C4B5A-6978-8796-A5B4C3D2E1F0}", false},
        {L"{}", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, suite::IsBraceGuid(c.text)) << testing::PrintToString(std::wstring(c.text));
}

// The combined TARGETEXISTS and TARGETNEWER row guards the whole-value comparison: testing single
// bits instead would turn its 0 into 1. The end notifications need no answer and take the default
// 0.
TEST(QueueCallbacks, InstallPassResults)
{
    struct Case {
        UINT notification;
        UINT result;
    } cases[] = {
        {SPFILENOTIFY_STARTQUEUE, 1},        {SPFILENOTIFY_STARTSUBQUEUE, 1},
        {SPFILENOTIFY_STARTDELETE, 1},       {SPFILENOTIFY_STARTRENAME, 1},
        {SPFILENOTIFY_STARTCOPY, 1},         {SPFILENOTIFY_STARTREGISTRATION, 1},
        {SPFILENOTIFY_NEEDMEDIA, 1},         {SPFILENOTIFY_LANGMISMATCH, 1},
        {SPFILENOTIFY_TARGETEXISTS, 1},      {SPFILENOTIFY_DELETEERROR, FILEOP_SKIP},
        {SPFILENOTIFY_RENAMEERROR, 0},       {SPFILENOTIFY_COPYERROR, 0},
        {SPFILENOTIFY_TARGETEXISTS | SPFILENOTIFY_TARGETNEWER, 0},
        {SPFILENOTIFY_ENDQUEUE, 0},          {SPFILENOTIFY_ENDSUBQUEUE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, InstallNotificationResult(c.notification)) << std::hex << c.notification;
}

// A delete error gives 0 here but FILEOP_SKIP in the install pass, so the two tables must not be
// merged. openError matters for the start of a copy or delete; the other rows pass 0.
TEST(QueueCallbacks, ProbePassResults)
{
    struct Case {
        UINT notification;
        DWORD openError;
        UINT result;
    } cases[] = {
        {SPFILENOTIFY_STARTQUEUE, 0, 1},
        {SPFILENOTIFY_TARGETEXISTS, 0, 1},
        {SPFILENOTIFY_STARTCOPY, ERROR_SUCCESS, FILEOP_SKIP},
        {SPFILENOTIFY_STARTCOPY, ERROR_FILE_NOT_FOUND, FILEOP_SKIP},
        {SPFILENOTIFY_STARTCOPY, ERROR_PATH_NOT_FOUND, FILEOP_SKIP},
        {SPFILENOTIFY_STARTCOPY, ERROR_SHARING_VIOLATION, 0},
        {SPFILENOTIFY_STARTDELETE, ERROR_SUCCESS, FILEOP_SKIP},
        {SPFILENOTIFY_STARTDELETE, ERROR_ACCESS_DENIED, 0},
        {SPFILENOTIFY_STARTRENAME, 0, FILEOP_SKIP},
        {SPFILENOTIFY_STARTREGISTRATION, 0, FILEOP_SKIP},
        {SPFILENOTIFY_COPYERROR, 0, 0},
        {SPFILENOTIFY_DELETEERROR, 0, 0},
        {SPFILENOTIFY_ENDCOPY, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, ProbeNotificationResult(c.notification, c.openError))
            << std::hex << c.notification << " " << c.openError;
}

TEST(PendingDelete, RemovesOnlyTheFirstMatchingDeleteEntry)
{
    using namespace std::string_literals;
    // The s suffix builds the strings with their full length; a plain literal would be cut at the
    // first embedded NUL. The first row also differs from its target in case, and its rename pair
    // must survive. In the third row the same delete stands twice and one of the two remains.
    struct Case {
        std::wstring value, target, expected;
        bool removed;
    } cases[] = {
        {L"\\??\\C:\\a\\x.dll\0\0\\??\\C:\\b\0\\??\\C:\\c\0\0"s, L"c:\\A\\X.DLL",
         L"\\??\\C:\\b\0\\??\\C:\\c\0\0"s, true},
        {L"\\??\\C:\\a\\x.dll\0\\??\\C:\\moved\0\0"s, L"C:\\a\\x.dll", L"\\??\\C:\\a\\x.dll\0\\??\\C:\\moved\0\0"s,
         false},  // a rename, not a delete
        {L"\\??\\C:\\x\0\0\\??\\C:\\x\0\0\0"s, L"C:\\x", L"\\??\\C:\\x\0\0\0"s, true},
        {L"\\??\\C:\\other\0\0\0"s, L"C:\\x", L"\\??\\C:\\other\0\0\0"s, false},
    };
    for (const auto& c : cases) {
        // A row without a match must leave this false, and the function sets it in either case.
        bool removed = false;
        std::wstring out = WithoutPendingDelete(c.value, c.target, removed);
        EXPECT_EQ(c.removed, removed);
        // Without a match the list is still taken apart and put together again, so comparing with
        // the input proves that nothing was lost on the way.
        EXPECT_EQ(c.removed ? c.expected : c.value, out);
    }
}

// In the second row 0x00050001 is passed over and 0x0006FFFF matches by its low word, giving
// 0x000B0001, which is 11.1. Neighbouring keys such as 0x00060006 and 0x00060008 must not match.
TEST(ZorvikLinkList, FirstUnsupportedVersionForThisProgram)
{
    struct Case {
        std::vector<DWORD> keys, values;
        DWORD expected;
    } cases[] = {
        {{0x00060007, 0}, {0x000C0000, 0}, 0x000C0000},
        {{0x00050001, 0x0006FFFF, 0}, {0x000A0000, 0x000B0001, 0}, 0x000B0001},
        {{0x00060006, 0x00070007, 0}, {1, 2, 0}, 0},
        {{0x00060008, 0, 0x00060007}, {1, 0, 2}, 0},  // the list ends at the first 0 key
        {{0}, {0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FirstUnsupportedVersion(c.keys.data(), c.values.data(), c.keys.size()));
}

TEST(InstallerMessages, PlaceholdersAreFilledNeverFormatted)
{
    // The last argument limits how many placeholders are filled, so the third %s stays as it is.
    // %% becomes a single percent sign, while %n and %x are copied unchanged instead of being
    // taken as formats.
    EXPECT_EQ(L"Remove App?", FillPlaceholders(L"Remove %s?", L"App", 2));
    EXPECT_EQ(L"App and App", FillPlaceholders(L"%s and %ls", L"App", 2));
    EXPECT_EQ(L"App, App, %s", FillPlaceholders(L"%s, %s, %s", L"App", 2));
    EXPECT_EQ(L"100% %n %x", FillPlaceholders(L"100%% %n %x", L"App", 2));
    EXPECT_EQ(L"%s-name", FillPlaceholders(L"%s", L"%s-name", 2)) << "the value is not read again";
}

namespace {

// Rights the list grants to a SID given as text; inherit flags of the last entry found.
ACCESS_MASK AllowedMask(PACL acl, const wchar_t* sidText, BYTE* flags = nullptr)
{
    // Stays null if the text is not a valid SID; the loop is then skipped and the mask is 0.
    PSID sid = nullptr;
    ConvertStringSidToSidW(sidText, &sid);
    ACCESS_MASK mask = 0;
    for (DWORD i = 0; acl && sid && i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        // Allow entries alone are counted, and SidStart is the first part of the SID stored inside
        // the entry. Masks of several entries for the same SID are combined.
        if (GetAce(acl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&ace->SidStart, sid)) {
            mask |= ace->Mask;
            if (flags)
                *flags = ace->Header.AceFlags;
        }
    }
    // ConvertStringSidToSidW allocates with LocalAlloc, so the SID is released here.
    LocalFree(sid);
    return mask;
}

}  // namespace

TEST(AccessRights, UsersMayModifyButNeverChangeTheListOrOwner)
{
    // Starting from no list means the result holds just the new entry, which allows the exact
    // comparison of the mask below.
    PACL acl = WithUsersModifyEntry(nullptr);
    // Ends the test at once on failure, as the checks that follow need a list.
    ASSERT_NE(nullptr, acl);
    BYTE flags = 0;
    ACCESS_MASK users = AllowedMask(acl, L"S-1-5-32-545", &flags);
    LocalFree(acl);
    EXPECT_EQ(ACCESS_MASK(FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE), users);
    // States the actual limit separately, so it still guards the list if the expected mask above
    // is ever widened.
    EXPECT_EQ(0u, users & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL));
    // The two flags, 1 and 2, are what SUB_CONTAINERS_AND_OBJECTS_INHERIT stands for.
    EXPECT_EQ(BYTE(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), flags);

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(DataFolderSecurity(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    // Points into descriptor, which is therefore freed after the last check.
    PACL folderAcl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &folderAcl, &defaulted));
    // Built-in users and authenticated users. The folder's list is text turned into a descriptor
    // and not yet applied to a file, so generic rights are still present as such and GENERIC_WRITE
    // can be tested directly.
    for (const wchar_t* group : {L"S-1-5-32-545", L"S-1-5-11"}) {
        ACCESS_MASK mask = AllowedMask(folderAcl, group);
        EXPECT_NE(0u, mask & GENERIC_WRITE) << testing::PrintToString(std::wstring(group));
        EXPECT_EQ(0u, mask & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL)) << testing::PrintToString(std::wstring(group));
    }
    // S-1-5-32-544 is the built-in administrators group, the counterpart to the limits checked
    // above.
    EXPECT_NE(0u, AllowedMask(folderAcl, L"S-1-5-32-544") & GENERIC_ALL) << "administrators keep full control";
    LocalFree(descriptor);
}

// The folder browser's checks on a chosen installation folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "install_folder.h"
#include "test_support.h"
#include "wine_prefix.h"

namespace {

using shell::CheckInstallFolder;
using shell::FindExistingParent;
using shell::FolderVerdict;
using shell::JudgeFolderChoice;

// A folder below the scratch folder whose full path is exactly the length asked for.
std::wstring FolderOfLength(const std::wstring& base, size_t length)
{
    std::wstring path = base;
    while (path.size() < length) {
        // From a base of 30 to a length of 150 the room is 119, cut to 40, giving 71; then 78, cut
        // to 40, giving 112; then 37, giving exactly 150.
        size_t room = length - path.size() - 1;  // the backslash
        std::wstring part(room > 40 ? 40 : room, L'd');
        // When one character is missing there is space for the backslash but not for a name, so
        // the path stays one short. Callers therefore assert the length they got.
        if (part.empty())
            break;
        path += L"\\" + part;
        // Created level by level, because CreateDirectoryW makes only the last part of a path.
        CreateDirectoryW(path.c_str(), nullptr);
    }
    return path;
}

struct DriveCase {
    const char* name;
    UINT driveType;
    bool usable;
};

class InstallFolderDrive : public ::testing::TestWithParam<DriveCase> {};

// A writable folder on a drive of each type: only the type decides.
TEST_P(InstallFolderDrive, OnlyLocalDrivesTakeAnInstallation)
{
    const DriveCase& c = GetParam();
    testsupport::TestDrive drive(c.driveType, L"FOLDERS");
    ASSERT_TRUE(drive.ready()) << c.name;
    const std::wstring folder = drive.root() + L"setup";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << c.name;
    EXPECT_EQ(c.usable, CheckInstallFolder(folder)) << c.name;
    // The missing levels do not change the verdict here, unlike in JudgeFolderChoice, which wants
    // a folder that exists.
    EXPECT_EQ(c.usable, CheckInstallFolder(folder + L"\\new\\deeper")) << c.name << " (missing folder)";
    EXPECT_EQ(c.usable ? FolderVerdict::Usable : FolderVerdict::Unusable, JudgeFolderChoice(folder)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Drives, InstallFolderDrive,
                         ::testing::Values(DriveCase{"fixed", DRIVE_FIXED, true}, DriveCase{"ram", DRIVE_RAMDISK, true},
                                           DriveCase{"removable", DRIVE_REMOVABLE, false},
                                           DriveCase{"network", DRIVE_REMOTE, false},
                                           DriveCase{"cdrom", DRIVE_CDROM, false}),
                         [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

TEST(InstallFolder, PathsThatAreNoFolderOfALocalDrive)
{
    testsupport::TempDir dir(L"kvfolder");
    const std::wstring file = dir.file(L"file.txt");
    ASSERT_TRUE(testsupport::WriteBytes(file, "x", 1));
    EXPECT_FALSE(CheckInstallFolder(file)) << "a file";
    EXPECT_FALSE(CheckInstallFolder(L"relative\\folder"));
    EXPECT_FALSE(CheckInstallFolder(L"\\\\server\\share\\folder"));
    // Without a backslash this means the current directory on drive C, not its root.
    EXPECT_FALSE(CheckInstallFolder(L"C:"));
    EXPECT_EQ(FolderVerdict::Unusable, JudgeFolderChoice(file));
    EXPECT_EQ(FolderVerdict::Unusable, JudgeFolderChoice(dir.file(L"missing")))
        << "the browser only accepts folders that exist";
}

TEST(InstallFolder, FolderCheckLeavesNoFileBehind)
{
    testsupport::TempDir dir(L"kvfolder");
    // The check must succeed first, otherwise an early refusal would also leave the folder empty.
    ASSERT_TRUE(CheckInstallFolder(dir.path()));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(dir.file(L"*").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    int entries = 0;
    do
        ++entries;
    while (FindNextFileW(find, &data));
    FindClose(find);
    // A listing of an empty folder below the root still returns the two dot entries.
    EXPECT_EQ(2, entries) << "only . and ..";
}

TEST(InstallFolder, AtMost150CharactersLong)
{
    testsupport::TempDir dir(L"kvfolder");
    // Leaves enough space to build both paths, including the extra level x used for the second.
    ASSERT_LT(dir.path().size(), 140u);
    const std::wstring at150 = FolderOfLength(dir.path(), 150);
    ASSERT_EQ(150u, at150.size());
    EXPECT_EQ(FolderVerdict::Usable, JudgeFolderChoice(at150));
    CreateDirectoryW(dir.file(L"x").c_str(), nullptr);
    const std::wstring longer = FolderOfLength(dir.file(L"x"), 151);
    ASSERT_EQ(151u, longer.size());
    // This folder exists like the one before and differs by a single character over the limit: 150
    // is accepted, 151 is not.
    EXPECT_EQ(FolderVerdict::TooLong, JudgeFolderChoice(longer));
    EXPECT_STREQ(L"KVE10", shell::FolderVerdictMessageKey(FolderVerdict::TooLong));
    EXPECT_STREQ(L"KVE6", shell::FolderVerdictMessageKey(FolderVerdict::Unusable));
}

// An existing folder is its own answer, and a trailing backslash makes no difference. The search
// goes up as far as the drive root, which keeps its backslash; a relative or empty path has no
// such root and gives an empty string.
TEST(InstallFolder, NearestExistingParent)
{
    testsupport::TempDir dir(L"kvfolder");
    CreateDirectoryW(dir.file(L"a").c_str(), nullptr);
    EXPECT_EQ(dir.file(L"a"), FindExistingParent(dir.file(L"a\\b\\c")));
    EXPECT_EQ(dir.file(L"a"), FindExistingParent(dir.file(L"a\\b\\c\\")));
    EXPECT_EQ(dir.file(L"a"), FindExistingParent(dir.file(L"a")));
    EXPECT_EQ(L"C:\\", FindExistingParent(L"C:\\kvfolder-no-such-folder\\below"));
    EXPECT_EQ(L"", FindExistingParent(L"relative\\name"));
    EXPECT_EQ(L"", FindExistingParent(L""));
}

}  // namespace

// The checker work folder delete refuses dangerous paths, survives locked files and takes the
// folder itself once it is empty.
#include <gtest/gtest.h>
#include <vector>
#include "folder_cleanup.h"
#include "test_support.h"
#include "win_handles.h"

using namespace shell;

namespace {

// The tests build small folder trees in a temporary folder, pass a path to DeleteFolderFiles and
// look at what is left on disk. They fix three outcomes: a path that is not absolute is refused
// with false, a file in use stays together with its folder while the rest goes, and a folder that
// ends up empty is removed as well.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FolderCleanup, RefusesEmptyRelativeRootAndUnexpandedPaths)
{
    // A variable name that was not replaced is just a relative path to Windows, and deleting there
    // would hit whatever lies under the current folder.
    for (const wchar_t* bad : {L"", L"work", L"%DCDCHECK_DIR%"})
        EXPECT_FALSE(DeleteFolderFiles(bad)) << testing::PrintToString(std::wstring(bad));
}

TEST(FolderCleanup, DeletesFilesAndSubfoldersAndSkipsLockedFile)
{
    testsupport::TempDir dir(L"kvclean");
    CreateDirectoryW(dir.file(L"sub").c_str(), nullptr);
    testsupport::WriteBytes(dir.file(L"a.txt"), "a", 1);
    testsupport::WriteBytes(dir.file(L"sub\\b.txt"), "b", 1);
    testsupport::WriteBytes(dir.file(L"locked.txt"), "c", 1);
    // Share mode 0 keeps others from opening or deleting the file while the handle is open. The
    // handle is declared after dir and so closes first, which lets the temporary folder be
    // removed.
    win::UniqueFile lock(CreateFileW(dir.file(L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    // The trailing backslash is accepted, and a locked file left behind does not turn the result
    // into false.
    EXPECT_TRUE(DeleteFolderFiles(dir.path() + L"\\"));
    EXPECT_FALSE(Exists(dir.file(L"a.txt")));
    EXPECT_FALSE(Exists(dir.file(L"sub")));
    EXPECT_TRUE(Exists(dir.file(L"locked.txt")));
    EXPECT_TRUE(Exists(dir.path())) << "a file is left, so the folder that holds it stays";
}

struct EmptiedCase {
    const char* name;
    // A parent must come before its child, as L"a" before L"a\\b", because CreateDirectoryW makes
    // one level at a time.
    std::vector<const wchar_t*> folders;  // made first, in order
    std::vector<const wchar_t*> files;
    const wchar_t* given;                 // the path as the variable holds it
};

class FolderCleanupEmptied : public ::testing::TestWithParam<EmptiedCase> {};

TEST_P(FolderCleanupEmptied, TheFolderItselfGoes)
{
    const EmptiedCase& c = GetParam();
    testsupport::TempDir dir(L"kvclean");
    const std::wstring work = dir.file(L"check");
    ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
    for (const wchar_t* folder : c.folders)
        ASSERT_TRUE(CreateDirectoryW(dir.file(std::wstring(L"check\\") + folder).c_str(), nullptr));
    for (const wchar_t* file : c.files) {
        testsupport::WriteBytes(dir.file(std::wstring(L"check\\") + file), "x", 1);
        // Windows refuses to delete a read-only file until the attribute is cleared, so these
        // cases also cover that step.
        SetFileAttributesW(dir.file(std::wstring(L"check\\") + file).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // The table gives the path with and without a closing backslash, and both forms must remove
    // the folder itself.
    EXPECT_TRUE(DeleteFolderFiles(dir.path() + c.given)) << c.name;
    EXPECT_FALSE(Exists(work)) << c.name;
    EXPECT_TRUE(Exists(dir.path())) << c.name << ": the folder above stays";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCleanupEmptied,
    ::testing::Values(EmptiedCase{"checker_files", {}, {L"DCDCHK2.EXE", L"DCDCheck.ini", L"DCDCRes.dll"}, L"\\check"},
                      EmptiedCase{"already_empty", {}, {}, L"\\check"},
                      EmptiedCase{"nested", {L"a", L"a\\b"}, {L"a\\b\\c.txt", L"top.txt"}, L"\\check\\"}),
    [](const ::testing::TestParamInfo<EmptiedCase>& info) { return std::string(info.param.name); });

}  // namespace

// The checker work folder delete refuses dangerous paths and survives locked files.
#include <gtest/gtest.h>
#include "folder_cleanup.h"
#include "test_support.h"
#include "win_handles.h"

using namespace shell;

namespace {

TEST(FolderCleanup, RefusesEmptyRelativeRootAndUnexpandedPaths)
{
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
    win::UniqueFile lock(CreateFileW(dir.file(L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(DeleteFolderFiles(dir.path() + L"\\"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.file(L"a.txt").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.file(L"sub").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.file(L"locked.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.path().c_str())) << "the folder itself stays";
}

}  // namespace

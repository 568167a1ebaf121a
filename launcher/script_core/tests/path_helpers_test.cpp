/*
 * Tests path, folder and string-list helpers, mostly against the real file system. Tests that need
 * files build them in a TempDir of their own and then ask the helper, while the drive and
 * system-folder tests rely on the machine they run on. The list tests work on strings that end
 * with an extra NUL, and the last test fixes which folders may be deleted.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "path_helpers.h"
#include "test_support.h"

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

bool IsFolder(const std::wstring& path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // comparison a missing path would pass as a folder.
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(PathHelpers, RemoveTrailingBackslash)
{
    EXPECT_EQ(L"C:\\A", RemoveTrailingBackslash(L"C:\\A\\"));
    // Just one backslash goes per call: a path ending in two keeps one.
    EXPECT_EQ(L"C:\\A\\", RemoveTrailingBackslash(L"C:\\A\\\\"));
    EXPECT_EQ(L"C:\\A", RemoveTrailingBackslash(L"C:\\A"));
    EXPECT_EQ(L"", RemoveTrailingBackslash(L""));
}

TEST(PathHelpers, CreateDirectoryTreeMakesEveryMissingFolder)
{
    TempDir dir(L"kvtree");
    const std::wstring deep = dir.file(L"a\\b\\c");
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_TRUE(CreateDirectoryTree(deep + L"\\")) << "an existing tree is fine";
    EXPECT_TRUE(CreateDirectoryTree(dir.path()));
}

TEST(PathHelpers, CreateDirectoryTreeStopsAtAFile)
{
    TempDir dir(L"kvtreefile");
    ASSERT_TRUE(WriteBytes(dir.file(L"A"), "x", 1));
    EXPECT_FALSE(CreateDirectoryTree(dir.file(L"A\\B\\C")));
    // The file A blocks the way, and nothing may be created below it. The next check shows that a
    // file at the target itself is a failure too, not an existing tree.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.file(L"A\\B").c_str()));
    EXPECT_FALSE(CreateDirectoryTree(dir.file(L"A")));
    EXPECT_FALSE(CreateDirectoryTree(L""));
}

TEST(PathHelpers, CreateDirectoryTreeCutsAt260Characters)
{
    TempDir dir(L"kvtreelong");
    std::wstring path = dir.path();
    // Each round adds 11 characters, so the path ends up between 400 and 410 characters long, well
    // past the limit.
    while (path.size() < 400)
        path += L"\\abcdefghij";
    CreateDirectoryTree(path);  // must not overrun; the part within 259 characters is created
    // The search for a backslash starts at index 258 and runs backwards, which drops a folder name
    // cut in half and leaves only whole names to check.
    EXPECT_TRUE(IsFolder(path.substr(0, path.rfind(L'\\', 258))));
}

TEST(PathHelpers, PatternsMatchFiles)
{
    TempDir dir(L"kvpattern");
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"sub.dat").c_str(), nullptr));
    // This must run before setup.dat is written; afterwards the pattern would match a file and the
    // folder rule would go untested.
    EXPECT_FALSE(ExistsFileInPattern(dir.file(L"*.dat"))) << "a folder does not count";
    ASSERT_TRUE(WriteBytes(dir.file(L"setup.dat"), "x", 1));
    EXPECT_TRUE(ExistsFileInPattern(dir.file(L"*.dat")));
    EXPECT_TRUE(ExistsFileInPattern(dir.file(L"setup.dat")));
    EXPECT_FALSE(ExistsFileInPattern(dir.file(L"*.none")));

    EXPECT_EQ(dir.file(L"setup.dat"), FindFirstMatchPath(dir.file(L"set*.dat")));
    EXPECT_EQ(dir.file(L"sub.dat"), FindFirstMatchPath(dir.file(L"su?.dat"))) << "folders match too";
    // Without a match the pattern itself comes back, so a caller cannot take a non-empty result as
    // proof that something was found.
    EXPECT_EQ(dir.file(L"x*.none"), FindFirstMatchPath(dir.file(L"x*.none")));
}

TEST(PathHelpers, RootsAndDrives)
{
    EXPECT_EQ(L"C:", GetPathRoot(L"c:\\windows"));
    EXPECT_EQ(L"", GetPathRoot(L"relative\\path"));
    // Roots are given only for drives that exist, so this line needs a machine without a drive Q,
    // as the C: lines need one with a drive C.
    EXPECT_EQ(L"", GetPathRoot(L"Q:\\no such drive"));
    EXPECT_TRUE(IsSameDrive(L"C:\\a", L"c:\\b"));
    EXPECT_FALSE(IsSameDrive(L"C:\\a", L"Z:\\b"));
    EXPECT_TRUE(IsSameDrive(L"rel", L"other")) << "two empty roots are the same drive";
    EXPECT_FALSE(IsSameDrive(L"C:\\a", L"rel"));
}

TEST(PathHelpers, SystemFolders)
{
    const std::wstring programFiles = GetProgramFilesDir();
    // Stops the test on a short result, because back() on an empty string is undefined.
    ASSERT_GE(programFiles.size(), 2u);
    EXPECT_NE(L'\\', programFiles.back());
    EXPECT_TRUE(IsFolder(programFiles));
    const std::wstring windows = GetSpecialFolderPath(CSIDL_WINDOWS);
    EXPECT_TRUE(IsFolder(windows)) << windows.c_str();
    EXPECT_EQ(L"", GetSpecialFolderPath(0x7FFF));
}

TEST(PathHelpers, MultiSzLists)
{
    EXPECT_EQ(0, GetMultiSzCount(L"\0\0"));
    EXPECT_EQ(2, GetMultiSzCount(L"a\0;skip\0b\0\0"));
    EXPECT_EQ(0, GetMultiSzCount(nullptr));

    wchar_t list[8] = {};
    wchar_t* position = list;
    // Of 8 characters 7 may be used. "abc" takes 4 with its NUL and leaves 3; "xyz" would need 4
    // and is refused with nothing changed; "de" takes exactly 3. The untouched eighth character
    // closes the list.
    size_t room = _countof(list) - 1;  // one left for the closing NUL
    EXPECT_TRUE(AppendMultiSzEntry(position, room, L"abc"));
    EXPECT_EQ(3u, room);
    EXPECT_FALSE(AppendMultiSzEntry(position, room, L"xyz"));
    EXPECT_EQ(3u, room);
    EXPECT_TRUE(AppendMultiSzEntry(position, room, L"de"));
    EXPECT_EQ(0u, room);
    EXPECT_EQ(2, GetMultiSzCount(list));
    EXPECT_STREQ(L"de", list + 4);
}

TEST(MultiSz, SkipsCommentEntries)
{
    const wchar_t list[] = L"a.bmp\0;note\0b.bmp\0c.bmp\0";
    EXPECT_EQ(3, GetMultiSzCount(list));
    wchar_t out[260];
    // Entries are numbered from 1 and comments are not counted: a.bmp is 1, b.bmp is 2, c.bmp is
    // 3, and number 4 gives an empty string.
    GetMultiSzEntry(list, 2, out);
    EXPECT_STREQ(L"b.bmp", out);
    GetMultiSzEntry(list, 4, out);
    EXPECT_STREQ(L"", out);
}

}  // namespace

// The folders a delete may take: never empty, relative, a root, unexpanded or stepping out.
TEST(IsDeletableFolder, RefusesEmptyRelativeRootAndUnexpandedPaths)
{
    // A server with its share counts as a root, so at least one folder below it is needed. A path
    // with ".." is refused even where it would resolve to an ordinary folder, as C:\temp\a\..\b
    // does.
    for (const wchar_t* bad : {L"", L"work", L"..\\work", L"C:", L"C:\\", L"\\\\server\\share", L"%DCDCHECK_DIR%",
                               L"C:\\temp\\..\\..", L"\\temp", L"C:\\temp\\%UNSET%\\x", L"C:\\temp\\a\\..\\b"})
        EXPECT_FALSE(IsDeletableFolder(bad)) << testing::PrintToString(std::wstring(bad));
    for (const wchar_t* good : {L"C:\\temp\\check", L"\\\\server\\share\\check", L"C:\\temp\\check\\"})
        EXPECT_TRUE(IsDeletableFolder(good)) << testing::PrintToString(std::wstring(good));
}

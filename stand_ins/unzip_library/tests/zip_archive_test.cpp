// The unzip stand-in: real zip packages through "UnZip.dll" as the launcher calls it, and the
// rules that keep every entry inside its target folder.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "zip_archive.h"
#include "zip_writer.h"

namespace {

using ziptest::EntryPlan;
using ziptest::ZipWriter;

// One archive name and the verdict expected for it. The last two fields count only when safe is
// true.
struct NameCase {
    const wchar_t* name;
    bool safe;
    const wchar_t* relative;
    bool directory;
};

// The first five names pass, and the expected path has backslashes and no trailing separator.
// "..a/b..c" is among them because its dots are part of longer names. The rest are refused: empty,
// rooted, drive and stream names, parts that are empty, "." or "..", device names even with an
// extension, parts ending in a dot or blank, and characters Windows does not allow.
const NameCase kNames[] = {
    {L"setup/SETUP.EXE", true, L"setup\\SETUP.EXE", false},
    {L"setup\\data\\a.bin", true, L"setup\\data\\a.bin", false},
    {L"setup/data/", true, L"setup\\data", true},
    {L"name with blanks.txt", true, L"name with blanks.txt", false},
    {L"..a/b..c", true, L"..a\\b..c", false},
    {L"", false, nullptr, false},
    {L"/", false, nullptr, false},
    {L"/abs.txt", false, nullptr, false},
    {L"\\abs.txt", false, nullptr, false},
    {L"\\\\server\\share\\x", false, nullptr, false},
    {L"C:/x.txt", false, nullptr, false},
    {L"C:x.txt", false, nullptr, false},
    {L"file.txt:stream", false, nullptr, false},
    {L"../x.txt", false, nullptr, false},
    {L"a/../../x.txt", false, nullptr, false},
    {L"a\\..\\..\\x.txt", false, nullptr, false},
    {L"a/./b", false, nullptr, false},
    {L"a//b", false, nullptr, false},
    {L"..", false, nullptr, false},
    {L"con.txt", false, nullptr, false},
    {L"setup/LPT1", false, nullptr, false},
    {L"AUX", false, nullptr, false},
    {L"a./b", false, nullptr, false},
    {L"a/b ", false, nullptr, false},
    {L"a/b?.txt", false, nullptr, false},
    {L"a/b\x0001.txt", false, nullptr, false},
};

TEST(ZipNames, OnlyPlainRelativeNamesPass)
{
    for (const NameCase& c : kNames) {
        std::wstring relative;
        bool directory = false;
        EXPECT_EQ(c.safe, zip::SafeRelativePath(c.name, relative, directory)) << c.name;
        // Refused names have a null relative path, which must not reach the string comparison.
        if (c.safe) {
            EXPECT_EQ(c.relative, relative) << c.name;
            EXPECT_EQ(c.directory, directory) << c.name;
        }
    }
}

using UnZipFunction = int(__cdecl*)(const wchar_t*, const wchar_t*, DWORD);
using RemoveAllFunction = int(__cdecl*)();

// Loads the real library for each test and gives it a temporary folder that holds both the package
// and the target, so an entry that climbs one level out of the target still lands where the test
// can see it.
class UnzipLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryW(testsupport::JoinPath(testsupport::ProgramDir(), L"UnZip.dll").c_str());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // function pointers without a check.
        ASSERT_NE(nullptr, module_);
        unzip_ = reinterpret_cast<UnZipFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "UnZip")));
        removeAll_ = reinterpret_cast<RemoveAllFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "RemoveAllFiles")));
        ASSERT_NE(nullptr, unzip_);
        ASSERT_NE(nullptr, removeAll_);
    }
    void TearDown() override { FreeLibrary(module_); }

    int Extract(const ZipWriter& archive, const std::wstring& target)
    {
        // Every call writes the same package.zip anew, so a test can extract several archives in a
        // row.
        const std::wstring package = dir_.file(L"package.zip");
        EXPECT_TRUE(archive.Write(package));
        return unzip_(package.c_str(), target.c_str(), 0x80000002);
    }
    std::string Read(const std::wstring& relative) { return testsupport::ReadBytes(target_ + L"\\" + relative); }
    bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Nothing at all below the target, and nothing beside it.
    bool NothingWritten()
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir_.path() + L"\\*").c_str(), &data);
        int others = 0;
        do {
            const std::wstring name = data.cFileName;
            // Only the package and the target may be there; anything else has escaped from the
            // target.
            if (name != L"." && name != L".." && name != L"package.zip" && name != L"target")
                ++others;
        } while (FindNextFileW(find, &data));
        FindClose(find);
        // RemoveDirectoryW succeeds only on an empty folder, so it serves as the emptiness check
        // and also clears the target for the next case. A target that was never made passes too.
        return others == 0 && (!Exists(target_) || RemoveDirectoryW(target_.c_str()));
    }

    testsupport::TempDir dir_{L"kvzip"};
    // Needs dir_ to be declared before it, as members are initialised in the order of declaration.
    std::wstring target_ = dir_.file(L"target");
    HMODULE module_ = nullptr;
    UnZipFunction unzip_ = nullptr;
    RemoveAllFunction removeAll_ = nullptr;
};

TEST_F(UnzipLibraryTest, StoredAndDeflatedEntriesKeepTheirBytes)
{
    std::string big(300000, '\0');
    // Gives a varied pattern that can be computed again: index 1 gives 7919 >> 3 = 989, stored as
    // 0xDD. The largest product, about 2.4 billion, still fits an unsigned 32-bit size_t.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 3);
    ZipWriter archive;
    // Covers a folder entry, a deflated file, a stored file and a deflated file without content.
    archive.Directory("app/")
        .File("app/SETUP.EXE", big, true)
        .File("app/readme.txt", "plain text", false)
        .File("app/sub/empty.dat", "", true);
    ASSERT_EQ(0, Extract(archive, target_));
    EXPECT_EQ(big, Read(L"app\\SETUP.EXE"));
    EXPECT_EQ("plain text", Read(L"app\\readme.txt"));
    // Checked apart from the content, so that the empty read below does not have to prove that the
    // file was made.
    EXPECT_TRUE(Exists(target_ + L"\\app\\sub\\empty.dat"));
    EXPECT_EQ("", Read(L"app\\sub\\empty.dat"));
}

// The same extraction has to read one name as UTF-8 because its flag is set, and the other in the
// DOS code page because it is not.
TEST_F(UnzipLibraryTest, NamesInUtf8AndTheDosCodePage)
{
    EntryPlan utf8;
    utf8.name = "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9t\xC3\xA9.txt";  // 日本/été.txt
    utf8.data = "u";
    utf8.utf8 = true;
    EntryPlan dos;
    dos.name = "M\x81nchen.txt";  // ü in code page 437
    dos.data = "d";
    ZipWriter archive;
    archive.Add(utf8).Add(dos);
    ASSERT_EQ(0, Extract(archive, target_));
    // A hex escape runs on while hex digits follow; the letters t and n end the ones here.
    EXPECT_EQ("u", Read(L"\x65E5\x672C\\\x00E9t\x00E9.txt"));
    EXPECT_EQ("d", Read(L"M\x00FCnchen.txt"));
}

// Each archive begins with a harmless entry. A library that checked names only as it reached them,
// and cleaned nothing up, would leave app/a.txt behind and fail the test.
TEST_F(UnzipLibraryTest, HostileArchivesWriteNothing)
{
    struct Case {
        const char* label;
        ZipWriter archive;
        int result;
    };
    EntryPlan reparse;
    reparse.name = "app/junction";
    // The entry keeps the default host 0, so these bits stand for Windows attributes and not for a
    // Unix mode.
    reparse.externalAttributes = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    Case cases[] = {
        {"parent escape", ZipWriter().File("app/a.txt", "a").File("../evil.txt", "x"), 5},
        {"deep escape", ZipWriter().File("app/a.txt", "a").File("app/../../evil.txt", "x"), 5},
        {"absolute", ZipWriter().File("app/a.txt", "a").File("/evil.txt", "x"), 5},
        {"drive", ZipWriter().File("app/a.txt", "a").File("C:/evil.txt", "x"), 5},
        {"unix link", ZipWriter().File("app/a.txt", "a").UnixLink("app/link", "/etc"), 5},
        {"reparse point", ZipWriter().File("app/a.txt", "a").Add(reparse), 5},
        {"device name", ZipWriter().File("app/a.txt", "a").File("app/nul", "x"), 5},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.result, Extract(c.archive, target_)) << c.label;
        // Both climbing names end here: target\app\..\..\evil.txt is evil.txt beside the target.
        EXPECT_FALSE(Exists(dir_.file(L"evil.txt"))) << c.label;
        EXPECT_TRUE(NothingWritten()) << c.label;
    }
}

// A library that trusts its packages, as the launcher may be given one: every entry goes where its
// name points.
TEST_F(UnzipLibraryTest, WithoutTheNameCheckEntriesGoWhereTheirNamesPoint)
{
    ASSERT_TRUE(SetEnvironmentVariableW(L"UNZIP_STANDIN_NAMES", L"unchecked"));
    const std::wstring absolute = dir_.file(L"absolute.txt");
    // Narrows character by character, which keeps the path intact as long as it is ASCII.
    std::string named(absolute.begin(), absolute.end());
    ZipWriter archive;
    archive.File("app/a.txt", "a").File("../parent.txt", "p").File("app/../../deeper.txt", "d").File(named, "x");
    const int result = Extract(archive, target_);
    // Cleared before the result is asserted, since a failed ASSERT leaves the function and the
    // setting would stay on for later tests in this process.
    SetEnvironmentVariableW(L"UNZIP_STANDIN_NAMES", nullptr);
    ASSERT_EQ(0, result);
    EXPECT_EQ("a", Read(L"app\\a.txt"));
    EXPECT_EQ("p", testsupport::ReadBytes(dir_.file(L"parent.txt")));
    EXPECT_EQ("d", testsupport::ReadBytes(dir_.file(L"deeper.txt")));
    EXPECT_EQ("x", testsupport::ReadBytes(absolute));
}

// Each damaged entry follows a good one, so a1 result of 7 alone is not enough: app/a.txt must be
// gone as well.
TEST_F(UnzipLibraryTest, DamagedDataIsRefusedAndWhatWasWrittenRemoved)
{
    EntryPlan badCrc;
    badCrc.name = "app/b.bin";
    badCrc.data = std::string(5000, 'b');
    badCrc.wrongCrc = true;
    EntryPlan longer;
    longer.name = "app/c.bin";
    longer.data = std::string(5000, 'c');
    // The headers announce 5001 bytes for 5000 bytes of data; the shorter variants announce 4999.
    longer.sizeError = 1;
    EntryPlan shorter = longer;
    shorter.sizeError = -1;
    EntryPlan storedShorter = shorter;
    storedShorter.deflate = false;
    // The last two differ only in the method, so the size is checked for deflated and for stored
    // data.
    const EntryPlan* cases[] = {&badCrc, &longer, &shorter, &storedShorter};
    for (const EntryPlan* c : cases) {
        ZipWriter archive;
        archive.File("app/a.txt", "first").Add(*c);
        EXPECT_EQ(7, Extract(archive, target_)) << c->name << " " << c->sizeError;
        EXPECT_FALSE(Exists(target_ + L"\\app\\a.txt"));
        EXPECT_TRUE(NothingWritten());
    }
}

TEST_F(UnzipLibraryTest, WhatIsNotAnArchiveOrNotSupported)
{
    const std::wstring package = dir_.file(L"package.zip");
    ASSERT_TRUE(testsupport::WriteBytes(package, "just text", 9));
    EXPECT_EQ(4, unzip_(package.c_str(), target_.c_str(), 0x80000002));

    const std::string whole = ZipWriter().File("app/a.txt", std::string(2000, 'a')).Bytes();
    // The end record takes 22 bytes, so cutting 30 removes it and the last 8 bytes of the
    // directory.
    const std::string cut = whole.substr(0, whole.size() - 30);
    ASSERT_TRUE(testsupport::WriteBytes(package, cut.data(), cut.size()));
    EXPECT_EQ(4, unzip_(package.c_str(), target_.c_str(), 0x80000002));

    // The package is still the cut one, which gave 4 above; the 2 shows that the third argument is
    // judged before the archive.
    EXPECT_EQ(2, unzip_(package.c_str(), target_.c_str(), 0));
    EXPECT_EQ(1, unzip_(nullptr, target_.c_str(), 0x80000002));
    EXPECT_EQ(3, unzip_(dir_.file(L"missing.zip").c_str(), target_.c_str(), 0x80000002));
    EXPECT_TRUE(NothingWritten());
}

TEST_F(UnzipLibraryTest, APathBeyondTheLimitIsRefused)
{
    // The name gets 259 - T characters for a target of length T. With the separator the full path
    // has 260: for T = 50 that is 50 + 1 + 209.
    const std::string name = "app/" + std::string(259 - target_.size() - 4, 'n');
    EXPECT_EQ(5, Extract(ZipWriter().File(name, "x"), target_));
    // One character less makes 259, the longest path that fits MAX_PATH with its terminating null.
    EXPECT_EQ(0, Extract(ZipWriter().File(name.substr(0, name.size() - 1), "x"), target_));
}

TEST_F(UnzipLibraryTest, RemoveAllFilesTakesBackTheLastExtraction)
{
    ASSERT_EQ(0, Extract(ZipWriter().File("app/a.txt", "a").File("app/sub/b.txt", "b"), target_));
    EXPECT_EQ(0, removeAll_());
    EXPECT_FALSE(Exists(target_ + L"\\app"));
    // The folders made for the entries go, but the target itself stays, even though the extraction
    // may have created it.
    EXPECT_TRUE(Exists(target_));
}

}  // namespace

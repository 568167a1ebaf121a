/*
 * Checks the INI cache: how a script is parsed, how keys are looked up, and when a file is read
 * again. Most tests share one script text, written to a new folder for each test and read through
 * a new cache. The first look-up of a file parses it and later ones use that result until Clear,
 * while a failed read is not remembered. The last group feeds damaged, oversized and unreadable
 * files, which must read as missing or give the sections they still hold.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ini_cache.h"
#include "test_support.h"

using testsupport::WriteUtf16;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Each odd line serves a check below, and the line ends are mixed on purpose, CR LF first and bare
// LF later. A line added to [SCREEN] would shift the indexes that SectionLinesInFileOrder uses.
const wchar_t kScript[] =
    L"; leading comment\r\n"
    L"orphan=ignored\r\n"
    L"[KELVOR]\r\n"
    L"SCRIPT=MAIN\r\n"
    L"  OS = WIN10 , WIN11 ; trailing comment\r\n"
    L"NUM = 0x10\r\n"
    L"OCT = 010\r\n"
    L"NEG = -1\r\n"
    L"LIST = 1, 0x20, 7x, , 9\r\n"
    L"EMPTY=\r\n"
    L"\r\n"
    L"; a comment line\r\n"
    L"\t; an indented comment\r\n"
    L"[SCREEN] KEY_ON_HEADER=yes\n"
    L"DUP=first\n"
    L"dup=second\n"
    L"=no key\n"
    L"QUOTED=\"a, b\",%X,Y%,c\n"
    L"[]\n"
    L"DROPPED=1\n"
    L"[A]\n"
    L"WHO=upper\n"
    L"[a]\n"
    L"WHO=lower\n"
    L"[ SPACED ]\n"
    L"K=v\n"
    L"[MAIN]\n"
    L"K=first\n"
    L"[MAIN]\n"
    L"K=second\n"
    L"[OPEN\n"
    L"K=open header\n";

class IniCacheTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a missing script.
    void SetUp() override { ASSERT_TRUE(WriteUtf16(path_, kScript)); }
    TempDir dir_{L"kvini"};
    std::wstring path_ = dir_.file(L"Kelvor4.ini");
    CIniCache cache_;
};

TEST_F(IniCacheTest, ReadsKeysWithoutRegardToCase)
{
    EXPECT_EQ(L"MAIN", cache_.GetString(path_, L"KELVOR", L"SCRIPT"));
    EXPECT_EQ(L"MAIN", cache_.GetString(path_, L"kelvor", L"script"));
    EXPECT_TRUE(cache_.KeyExists(path_, L"Kelvor", L"Os"));
    EXPECT_FALSE(cache_.KeyExists(path_, L"KELVOR", L"NOSUCH"));
    EXPECT_FALSE(cache_.KeyExists(path_, L"NOSUCH", L"SCRIPT"));
    EXPECT_FALSE(cache_.KeyExists(dir_.file(L"missing.ini"), L"KELVOR", L"SCRIPT"));
    // The file is looked up without regard to case too.
    std::wstring upper = path_;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    EXPECT_EQ(L"MAIN", cache_.GetString(upper, L"KELVOR", L"SCRIPT"));
}

TEST_F(IniCacheTest, ValueListsAndNumbers)
{
    ValueList values{L"stale"};
    EXPECT_EQ(2, cache_.GetValues(path_, L"KELVOR", L"OS", values));
    // The value is cut at the semicolon, split at the comma and trimmed. The old content of the
    // list is replaced, not added to.
    EXPECT_EQ((ValueList{L"WIN10", L"WIN11"}), values);

    values = {L"untouched"};
    // A missing key and a key without values both return 0; only the list tells them apart, as the
    // first leaves it alone.
    EXPECT_EQ(0, cache_.GetValues(path_, L"KELVOR", L"NOSUCH", values));
    EXPECT_EQ((ValueList{L"untouched"}), values);
    EXPECT_EQ(0, cache_.GetValues(path_, L"KELVOR", L"EMPTY", values));
    EXPECT_TRUE(values.empty()) << "an existing key without values empties the list";

    EXPECT_EQ(16u, cache_.GetUInt(path_, L"KELVOR", L"NUM"));
    EXPECT_EQ(8u, cache_.GetUInt(path_, L"KELVOR", L"OCT"));
    // -1 wraps around to the largest unsigned value.
    EXPECT_EQ(0xFFFFFFFFu, cache_.GetUInt(path_, L"KELVOR", L"NEG"));
    EXPECT_EQ(0u, cache_.GetUInt(path_, L"KELVOR", L"EMPTY"));
    EXPECT_EQ(0u, cache_.GetUInt(path_, L"KELVOR", L"NOSUCH"));

    std::vector<int> numbers;
    EXPECT_EQ(5, cache_.GetIntList(path_, L"KELVOR", L"LIST", numbers));
    // 0x20 is 32, 7x stops at the x and gives 7, and the blank field keeps its place as 0, so the
    // positions still match the text.
    EXPECT_EQ((std::vector<int>{1, 32, 7, 0, 9}), numbers);
}

TEST_F(IniCacheTest, SectionLinesInFileOrder)
{
    std::vector<IniLine> lines;
    ASSERT_TRUE(cache_.GetSection(path_, L"screen", lines));
    // The text after the header, DUP, dup, the line without a key, and QUOTED.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(L"KEY_ON_HEADER", lines[0].key) << "text after ] belongs to the section";
    EXPECT_EQ(L"DUP", lines[1].key);
    EXPECT_EQ(L"dup", lines[2].key);
    EXPECT_EQ(L"", lines[3].key);
    EXPECT_TRUE(lines[3].values.empty());
    // A pair of percent signs protects its comma as quotes do, but the signs stay in the value
    // while the quotes are dropped.
    EXPECT_EQ((ValueList{L"a, b", L"%X,Y%", L"c"}), lines[4].values);
    // Duplicate keys are all kept; a read takes the first.
    EXPECT_EQ(L"first", cache_.GetString(path_, L"SCREEN", L"dup"));

    EXPECT_FALSE(cache_.GetSection(path_, L"NOSUCH", lines));
    EXPECT_FALSE(cache_.GetSection(dir_.file(L"missing.ini"), L"SCREEN", lines));
}

TEST_F(IniCacheTest, SectionNamesAndHeaders)
{
    // [A] and [a] are two sections; a look-up of "a" finds [A] first in code-unit order.
    EXPECT_EQ(L"upper", cache_.GetString(path_, L"a", L"WHO"));
    // 'A' (0x41) sorts before 'a' (0x61), so both spellings reach [A], and the value "lower" is
    // found by neither look-up.
    EXPECT_EQ(L"upper", cache_.GetString(path_, L"A", L"WHO"));
    // Names keep their blanks.
    EXPECT_EQ(L"v", cache_.GetString(path_, L" SPACED ", L"K"));
    EXPECT_FALSE(cache_.KeyExists(path_, L"SPACED", L"K"));
    // An empty header drops its lines, and lines before the first header are ignored.
    EXPECT_FALSE(cache_.KeyExists(path_, L"", L"DROPPED"));
    EXPECT_FALSE(cache_.KeyExists(path_, L"KELVOR", L"DROPPED"));
    EXPECT_FALSE(cache_.KeyExists(path_, L"", L"orphan"));
    // A repeated section keeps its first definition.
    EXPECT_EQ(L"first", cache_.GetString(path_, L"MAIN", L"K"));
    // A header without "]" names the rest of its line.
    EXPECT_EQ(L"open header", cache_.GetString(path_, L"OPEN", L"K"));
}

TEST_F(IniCacheTest, KeepsTheFirstReadAfterTheFileChanges)
{
    // This first read fills the cache; without it the next look-up would already see the changed
    // file.
    EXPECT_EQ(L"MAIN", cache_.GetString(path_, L"KELVOR", L"SCRIPT"));
    ASSERT_TRUE(WriteUtf16(path_, L"[KELVOR]\r\nSCRIPT=CHANGED\r\n"));
    EXPECT_EQ(L"MAIN", cache_.GetString(path_, L"KELVOR", L"SCRIPT"));
    cache_.Clear();
    EXPECT_EQ(L"CHANGED", cache_.GetString(path_, L"KELVOR", L"SCRIPT"));
}

TEST_F(IniCacheTest, AFileThatAppearsLaterIsReadThen)
{
    const std::wstring later = dir_.file(L"later.ini");
    // The failed look-up must not be remembered, or the file written next would stay invisible.
    EXPECT_EQ(L"", cache_.GetString(later, L"S", L"K"));
    ASSERT_TRUE(WriteUtf16(later, L"[S]\r\nK=now\r\n"));
    EXPECT_EQ(L"now", cache_.GetString(later, L"S", L"K"));
}

TEST_F(IniCacheTest, ReadsWhileAnotherReaderHoldsTheFile)
{
    // The other handle is open for reading, so the cache's own open succeeds only if it shares
    // reading.
    HANDLE other = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, other);
    EXPECT_EQ(L"MAIN", cache_.GetString(path_, L"KELVOR", L"SCRIPT"));
    CloseHandle(other);
}

TEST_F(IniCacheTest, AFileLockedByAWriterReadsAsMissingUntilItIsFree)
{
    // Share mode 0 blocks every other open until the handle is closed.
    HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    EXPECT_FALSE(cache_.KeyExists(path_, L"KELVOR", L"SCRIPT"));
    CloseHandle(writer);
    EXPECT_TRUE(cache_.KeyExists(path_, L"KELVOR", L"SCRIPT")) << "a failed read is tried again";
}

TEST_F(IniCacheTest, ThreadsShareOneParse)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so no element moves; each thread writes only its own one,
    // and i is captured by value for that.
    std::vector<std::wstring> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = cache_.GetString(path_, L"KELVOR", L"SCRIPT"); });
    for (std::thread& t : threads)
        t.join();
    for (const std::wstring& r : results)
        EXPECT_EQ(L"MAIN", r);
}

struct OddFile {
    const char* name;
    std::string bytes;
};

// Bad files read as missing or as whatever sections they hold; none may crash or overrun.
TEST(IniCacheBadFiles, ReadSafely)
{
    TempDir dir(L"kvbad");
    // The key after the long line shows that parsing goes on correctly behind it.
    const std::wstring longLine = L"[S]\r\nLONG=" + std::wstring(100000, L'x') + L"\r\nK=after\r\n";
    const std::wstring unterminated = L"[S]\r\nQ=\"never closed, at all\r\nR=%open,run\r\nK=after\r\n";
    // The length is passed because a constructor taking only the pointer would stop at the NUL.
    const std::wstring embeddedNul = std::wstring(L"[S]\r\nK=before\r\n\0[T]\r\nK=hidden\r\n", 30);
    // Wide texts are stored as their raw bytes, two for each character. In "odd length", 20 bytes
    // hold the byte-order mark, eight characters and a NUL, and the "x" adds half a character.
    const OddFile files[] = {
        {"empty", ""},
        {"one byte", "["},
        {"8-bit", "[S]\r\nK=v\r\n"},
        {"odd length", std::string(reinterpret_cast<const char*>(L"\xFEFF[S]\r\nK=v"), 20) + "x"},
        {"long line", std::string(reinterpret_cast<const char*>(longLine.data()), longLine.size() * 2)},
        {"unterminated", std::string(reinterpret_cast<const char*>(unterminated.data()), unterminated.size() * 2)},
        {"embedded nul", std::string(reinterpret_cast<const char*>(embeddedNul.data()), embeddedNul.size() * 2)},
        {"byte swapped", std::string("\xFE\xFF\0[\0S\0]", 8)},
    };
    struct Expect {
        bool hasK;
        const wchar_t* k;
    };
    // Matched to files by index, so both tables must keep the same order.
    const Expect expected[] = {
        {false, L""}, {false, L""}, {false, L""}, {true, L"v"}, {true, L"after"}, {true, L"after"},
        {true, L"before"}, {false, L""},
    };
    for (size_t i = 0; i < _countof(files); ++i) {
        // The number in the name is the index in files; the checks after the loop rely on it for
        // bad4 (long line), bad5 (unterminated) and bad6 (embedded NUL).
        const std::wstring path = dir.file(L"bad" + std::to_wstring(i) + L".ini");
        ASSERT_TRUE(WriteBytes(path, files[i].bytes.data(), files[i].bytes.size()));
        CIniCache cache;
        EXPECT_EQ(expected[i].hasK, cache.KeyExists(path, L"S", L"K")) << files[i].name;
        EXPECT_EQ(expected[i].k, cache.GetString(path, L"S", L"K")) << files[i].name;
    }
    CIniCache cache;
    const std::wstring path = dir.file(L"bad6.ini");
    EXPECT_FALSE(cache.KeyExists(path, L"T", L"K")) << "nothing after an embedded NUL is parsed";
    const std::wstring quoted = dir.file(L"bad5.ini");
    // An open quote runs to the end of its line and keeps the comma, unlike in GetListField, where
    // the comma would split. It does not swallow the next lines, as R and K are still found.
    EXPECT_EQ(L"never closed, at all", cache.GetString(quoted, L"S", L"Q"));
    EXPECT_EQ(L"%open,run", cache.GetString(quoted, L"S", L"R"));
    EXPECT_EQ(100000u, cache.GetString(dir.file(L"bad4.ini"), L"S", L"LONG").size());
}

TEST(IniCacheBadFiles, AFileWithoutByteOrderMarkIsStillUtf16)
{
    TempDir dir(L"kvnobom");
    const std::wstring path = dir.file(L"plain.ini");
    // The last argument leaves the byte-order mark out.
    ASSERT_TRUE(WriteUtf16(path, L"[S]\r\nK=v\r\n", false));
    CIniCache cache;
    EXPECT_EQ(L"v", cache.GetString(path, L"S", L"K"));
}

TEST(IniCacheBadFiles, AHugeFileReadsAsMissing)
{
    TempDir dir(L"kvhuge");
    const std::wstring path = dir.file(L"huge.ini");
    // The text at the start is valid and would give K if the file were read, so the missing key
    // below shows that the size is refused.
    ASSERT_TRUE(WriteUtf16(path, L"[S]\r\nK=v\r\n"));
    {
        // Far more than any script: extended without writing its bytes.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        LARGE_INTEGER size;
        size.QuadPart = 200LL * 1024 * 1024;
        // SetEndOfFile cuts or extends at the current position, so the pointer has to be moved
        // first.
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        // The handle shares nothing. Left open, it would make the look-up fail because of the lock
        // and not because of the size.
        CloseHandle(file);
    }
    CIniCache cache;
    EXPECT_FALSE(cache.KeyExists(path, L"S", L"K"));
}

TEST(IniCacheBadFiles, AFolderReadsAsMissing)
{
    TempDir dir(L"kvdir");
    CIniCache cache;
    std::vector<IniLine> lines;
    // The path exists but names a folder, so finding it on disk is not enough for a successful
    // read.
    EXPECT_FALSE(cache.GetSection(dir.path(), L"S", lines));
}

}  // namespace

// The launcher's look at a package's entry names before the unzip library gets it: every name an
// entry carries, in every reading, must stay inside the folder of the extraction.
#include <gtest/gtest.h>

#include <string>

#include "package_entries.h"
#include "test_support.h"
#include "zip_writer.h"

namespace {

using ziptest::EntryPlan;
using ziptest::ZipWriter;

// The name rule is tested alone first, then through whole archives that are written to disk and
// handed to CheckPackageEntries. That call returns a verdict and the offending entry, and fills a
// file handle that keeps the package from being changed while the caller holds it. The tests
// therefore also depend on when that handle closes: a package path can be written again or deleted
// only after it has.
TEST(PackageEntryNames, PlainRelativeNamesStayInside)
{
    testsupport::TempDir dir(L"kventry");
    const std::wstring target = dir.file(L"APP_DL\\APP_DL");
    const struct {
        const wchar_t* name;
        bool safe;
    } cases[] = {
        {L"Top/setup.exe", true},
        {L"Top\\data\\a.bin", true},
        {L"Top/data/", true},
        {L"./", true},
        {L"setup..exe", true},
        {L"a/../b.txt", false},  // a ".." part, even one that stays inside
        {L"", false},
        {L"..", false},
        {L"../evil.txt", false},
        {L"Top/../../evil.txt", false},
        {L"Top\\..\\..\\evil.txt", false},
        {L"/evil.txt", false},
        {L"\\evil.txt", false},
        {L"\\\\server\\share\\evil.txt", false},
        {L"C:/evil.txt", false},
        {L"C:evil.txt", false},
        {L"Top/setup.exe:stream", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeEntryName(c.name, target)) << c.name;
    // The length of 17 counts 9 characters, the NUL and 7 more. Without it the string would end at
    // the NUL and only the harmless "Top/a.txt" would be tested.
    EXPECT_FALSE(IsSafeEntryName(std::wstring(L"Top/a.txt\0../../x", 17), target)) << "a NUL inside";
}

// One archive with the verdict expected for it and the entry name the check should report, which
// is empty for a package that passes.
struct ArchiveCase {
    const char* label;
    ZipWriter archive;
    PackageVerdict verdict;
    std::wstring entry;
};

// Gives one entry different names in the places where a zip can carry them, so a case can hide the
// bad name in just one. Plan("Top/a.txt", "../evil.txt") looks harmless except in its local
// header.
EntryPlan Plan(const std::string& name, const std::string& localName = "", const std::string& unicodePath = "",
               bool utf8 = false)
{
    EntryPlan plan;
    plan.name = name;
    plan.data = "x";
    plan.localName = localName;
    plan.unicodePath = unicodePath;
    plan.utf8 = utf8;
    return plan;
}

TEST(PackageEntries, EveryNameOfEveryEntryIsRead)
{
    testsupport::TempDir dir(L"kventries");
    const std::wstring target = dir.file(L"APP_DL\\APP_DL");
    const std::wstring package = dir.file(L"APP_DL.zip");
    // The UTF-8 literal is split before "evil.txt" because the "e" would otherwise be read as
    // another digit of the \x8F escape. In the NUL case the expected entry is one NUL character,
    // built with a count because a plain literal would give an empty string.
    ArchiveCase cases[] = {
        {"ordinary package", ZipWriter().Directory("Top/").File("Top/setup.exe", "MZ").File("Top/data/a.bin", "a"),
         PackageVerdict::Safe, L""},
        {"parent", ZipWriter().File("Top/a.txt", "a").File("../evil.txt", "x"), PackageVerdict::UnsafeEntry,
         L"../evil.txt"},
        {"absolute", ZipWriter().File("/evil.txt", "x"), PackageVerdict::UnsafeEntry, L"/evil.txt"},
        {"drive", ZipWriter().File("C:/evil.txt", "x"), PackageVerdict::UnsafeEntry, L"C:/evil.txt"},
        {"only the local header", ZipWriter().Add(Plan("Top/a.txt", "../evil.txt")), PackageVerdict::UnsafeEntry,
         L"../evil.txt"},
        {"only the Unicode Path field", ZipWriter().Add(Plan("Top/a.txt", "", "../evil.txt")),
         PackageVerdict::UnsafeEntry, L"../evil.txt"},
        // Full-width solidi: one plain name, until an ANSI library writes them as slashes.
        {"UTF-8 name", ZipWriter().Add(Plan("..\xEF\xBC\x8F..\xEF\xBC\x8F" "evil.txt", "", "", true)),
         PackageVerdict::UnsafeEntry, L"../../evil.txt"},
        {"link", ZipWriter().File("Top/a.txt", "a").UnixLink("Top/out", "/tmp"), PackageVerdict::UnsafeEntry,
         L"Top/out"},
        {"NUL inside", ZipWriter().File(std::string("Top/a.txt\0../../x", 17), "x"), PackageVerdict::UnsafeEntry,
         std::wstring(1, L'\0')},
    };
    for (ArchiveCase& c : cases) {
        ASSERT_TRUE(c.archive.Write(package)) << c.label;
        // Each case writes to the same path. This works because held is local to the loop body and
        // closes the previous package before the next write.
        win::UniqueFile held;
        const PackageCheck check = CheckPackageEntries(package, target, held);
        EXPECT_EQ(c.verdict, check.verdict) << c.label;
        EXPECT_EQ(c.entry, check.entry) << c.label;
        // A passing package has no refusal text to compare, so the wording is checked only for the
        // unsafe ones.
        if (c.verdict == PackageVerdict::UnsafeEntry)
            EXPECT_NE(std::wstring::npos, PackageCheckText(check).find(L"would leave its folder")) << c.label;
    }
}

// What was checked must be what gets extracted, so the handle has to block writing and deleting
// but still let a second reader in.
TEST(PackageEntries, TheCheckedPackageCannotBeReplacedWhileHeld)
{
    testsupport::TempDir dir(L"kvheldzip");
    const std::wstring package = dir.file(L"APP_DL.zip");
    ASSERT_TRUE(ZipWriter().File("Top/setup.exe", "MZ").Write(package));
    win::UniqueFile held;
    ASSERT_EQ(PackageVerdict::Safe, CheckPackageEntries(package, dir.file(L"APP_DL"), held).verdict);
    EXPECT_FALSE(ZipWriter().File("../evil.txt", "x").Write(package));
    EXPECT_FALSE(DeleteFileW(package.c_str()));
    // Sharing only reads, this open succeeds only if the held handle permits reading and has no
    // write access itself.
    HANDLE reader = CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "the library can still read it";
    // This reader does not share deletion either, so it must be closed before the last DeleteFileW
    // can succeed.
    CloseHandle(reader);
    held.reset();
    EXPECT_TRUE(DeleteFileW(package.c_str()));
}

TEST(PackageEntries, WhatCannotBeReadIsRefused)
{
    testsupport::TempDir dir(L"kvbadzip");
    const std::wstring package = dir.file(L"APP_DL.zip");
    const std::string archive = ZipWriter().File("Top/setup.exe", "MZ").Bytes();
    std::string noLocalHeader = archive;
    // Breaks the signature of the first local header while the directory at the end stays intact,
    // so the check must visit both.
    noLocalHeader[0] = 'X';
    std::string zip64 = archive;
    // The end record closes with a 4-byte directory offset and a 2-byte comment length, so the
    // offset starts 6 bytes from the end. This holds because the archive has no comment.
    zip64.replace(zip64.size() - 6, 4, "\xFF\xFF\xFF\xFF", 4);  // the directory's offset lives in a zip64 record
    const std::string cases[] = {"just text", noLocalHeader, zip64, ""};
    for (const std::string& bytes : cases) {
        ASSERT_TRUE(testsupport::WriteBytes(package, bytes.data(), bytes.size()));
        win::UniqueFile held;
        const PackageCheck check = CheckPackageEntries(package, dir.file(L"APP_DL"), held);
        EXPECT_EQ(PackageVerdict::Unreadable, check.verdict) << bytes.size();
        EXPECT_EQ(L"its list of entries cannot be read", PackageCheckText(check));
    }
    // A file that does not exist gets the same verdict as a damaged one, so a caller has one
    // refusal to handle.
    win::UniqueFile held;
    EXPECT_EQ(PackageVerdict::Unreadable, CheckPackageEntries(dir.file(L"missing.zip"), dir.path(), held).verdict);
}

}  // namespace

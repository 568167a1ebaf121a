/*
 * Fixes the results of the text helpers at their edges: searching, copying parts, comparing,
 * changing case and reading version numbers. The searching and version tests run through tables,
 * the others check single calls. The last test reads the version resource of the running test
 * program, so that program has to be built with file version 1.2.33.4.
 */
#include <gtest/gtest.h>

#include <string>

#include "string_helpers.h"
#include "test_support.h"

namespace {

TEST(FindSubString, ExactAndWithoutCase)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        int exact;
        int noCase;
    };
    // The two numbers are the exact and the case-blind position. An empty pattern counts as not
    // found (-1), unlike wcsstr, which would match at the start.
    const Case cases[] = {
        {L"abcabc", L"ca", 2, 2},    {L"abc", L"", -1, -1},      {L"abc", L"ABC", -1, 0},
        {L"Setup.EXE", L".exe", -1, 5}, {L"", L"a", -1, -1},      {L"ab", L"abc", -1, -1},
        {L"xyz", L"z", 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exact, FindSubString(c.text, c.pattern)) << c.text << " / " << c.pattern;
        EXPECT_EQ(c.noCase, FindSubStringNoCase(c.text, c.pattern)) << c.text << " / " << c.pattern;
    }
    EXPECT_EQ(-1, FindSubString(nullptr, L"a"));
    EXPECT_EQ(-1, FindSubStringNoCase(L"a", nullptr));
}

TEST(SubString, CopiesAtMostCountCharacters)
{
    EXPECT_STREQ(L"cde", SubString(L"abcdefg", 2, 3));
    EXPECT_STREQ(L"fg", SubString(L"abcdefg", 5, 10));
    EXPECT_STREQ(L"", SubString(L"abc", 7, 2));
    EXPECT_STREQ(L"", SubString(L"abc", 1, 0));
    // The limit applies to the characters actually copied, not to the count asked for: 5000 are
    // requested here, but the 1024 available still fit.
    const std::wstring exact(1024, L'q');
    EXPECT_EQ(exact, SubString(exact.c_str(), 0, 5000));
}

TEST(SubString, ATooLongResultGivesNothing)
{
    const std::wstring text(1025, L'q');
    EXPECT_EQ(nullptr, SubString(text.c_str(), 0, 1025));
    // Starting at 1 leaves 1024 of the 1025 characters, which fits again. A start past the end
    // gives an empty string, a negative start gives null.
    EXPECT_NE(nullptr, SubString(text.c_str(), 1, 1025));
    EXPECT_EQ(nullptr, SubString(L"abc", -1, 2));
}

TEST(CopySubString, CutsToItsBuffer)
{
    EXPECT_STREQ(L"bc", CopySubString(L"abcd", 1, 2));
    const std::wstring text(3000, L'z');
    // Here a long result is cut to 1023 characters, where SubString would return null.
    EXPECT_EQ(std::wstring(1023, L'z'), CopySubString(text.c_str(), 0, 3000));
    EXPECT_STREQ(L"", CopySubString(nullptr, 0, 3));
}

TEST(StringHelpers, CompareIntUpper)
{
    EXPECT_EQ(0, CompareNoCase(L"Kelvor4.INI", L"kelvor4.ini"));
    // By character code "a" (0x61) would come after "B" (0x42); ignoring case it comes first.
    EXPECT_LT(CompareNoCase(L"a", L"B"), 0);
    EXPECT_EQ(0, CompareNoCase(std::wstring(L"X"), std::wstring(L"x")));
    EXPECT_EQ(0, CompareNoCase(nullptr, L""));
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first would
    // overflow.
    EXPECT_EQ(L"-2147483648", IntToString(INT_MIN));
    EXPECT_EQ(L"42", IntToString(42));
    EXPECT_EQ(L"SRC_DIR\x00C9", ToUpperString(L"src_Dir\x00E9"));
    EXPECT_EQ(L"", ToUpperString(L""));
}

TEST(ParseDottedVersion, Table)
{
    struct Case {
        const wchar_t* text;
        int count;
        DWORD v[4];
    };
    const Case cases[] = {
        {L"1.2.3.4", 4, {1, 2, 3, 4}},
        {L" 10 , 20,3", 3, {10, 20, 3, 0}},
        {L"1.2.3.4.5", 4, {1, 2, 3, 4}},
        {L"6.1 beta", 2, {6, 1, 0, 0}},
        {L"7.x.9", 2, {7, 0, 0, 0}},
        {L"", 0, {0, 0, 0, 0}},
        {L"abc", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The nines show that parts the text does not supply are set to 0. In "7.x.9" the x still
        // counts as a part with value 0, but reading stops there, so the 9 is never reached.
        DWORD v[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.count, ParseDottedVersion(c.text, v)) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.v[i], v[i]) << c.text << " [" << i << "]";
    }
}

TEST(GetFileVersionString, ReadsTheFirstTranslation)
{
    wchar_t self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    DWORD v[4] = {};
    ASSERT_TRUE(GetFileVersionString(self, v));
    EXPECT_EQ(1u, v[0]);
    EXPECT_EQ(2u, v[1]);
    EXPECT_EQ(33u, v[2]);
    EXPECT_EQ(4u, v[3]);

    testsupport::TempDir dir(L"kvver");
    EXPECT_FALSE(GetFileVersionString(dir.file(L"missing.dll").c_str(), v));
    // The array still holds 1 from the successful call, so this proves that a failure clears it.
    EXPECT_EQ(0u, v[0]);
}

}  // namespace

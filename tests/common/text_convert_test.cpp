// Strict UTF-8 conversion refuses what UTF-8 cannot carry, without the conversion flag that
// Windows XP refuses; the lenient one replaces it.
#include <gtest/gtest.h>

#include "text_convert.h"

// Runs each row through the conversion twice, first strict and then lenient. The strict call must
// report whether the text converts and leave exactly the expected bytes; the lenient call must
// succeed on every row.
TEST(TextConvert, StrictUtf8RefusesLoneSurrogates)
{
    struct Row {
        const char* what;
        std::wstring wide;
        bool converts;
        std::string utf8;
    } const rows[] = {
        {"plain", L"abc", true, "abc"},
        {"accented", L"\x00e9", true, "\xc3\xa9"},
        {"a surrogate pair", L"a\xd83d\xde00z", true, "a\xf0\x9f\x98\x80z"},
        {"empty", L"", true, ""},
        {"a lone high surrogate", L"a\xd83dz", false, ""},
        {"a high surrogate at the end", L"a\xd83d", false, ""},
        {"a lone low surrogate", L"\xde00", false, ""},
        {"two high surrogates", L"\xd83d\xd83d\xde00", false, ""},
    };
    for (const Row& row : rows) {
        // Starts non-empty so that a refused row, which expects "", proves that the call clears
        // old output.
        std::string out = "stale";
        EXPECT_EQ(row.converts, textconv::ToUtf8(row.wide, out, true)) << row.what;
        EXPECT_EQ(row.utf8, out) << row.what;
        std::string lenient;
        EXPECT_TRUE(textconv::ToUtf8(row.wide, lenient, false)) << row.what;
        // Replacement text for a lone surrogate is not pinned down here; only convertible rows
        // must match in both modes.
        if (row.converts)
            EXPECT_EQ(row.utf8, lenient) << row.what;
    }
}

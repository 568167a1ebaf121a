/*
 * Checks the splitting of comma-separated lists into numbered fields, and the two helpers that
 * tidy a text in its own buffer. The tables pair an input with the expected result, and the field
 * count and the single fields are checked against the same row, so the two functions must agree.
 * Buffers are filled with a known text beforehand to show whether a call wrote to them.
 */
#include <gtest/gtest.h>

#include <string>

#include "field_list.h"

namespace {

struct FieldCase {
    const wchar_t* text;
    int count;
    std::vector<std::wstring> fields;  // fields 1..count
};

TEST(FieldList, FieldsAndCounts)
{
    // A semicolon ends the list unless it is quoted: `a,"x;y";z` has two fields. Double quotes are
    // dropped and backquotes kept. A quote that is never closed is an ordinary character, so the
    // comma after it still splits.
    const FieldCase cases[] = {
        {L"a,\"b, c\",d", 3, {L"a", L"b, c", L"d"}},
        {L"a;b", 1, {L"a"}},
        {L"`f;s;k`,x", 2, {L"`f;s;k`", L"x"}},
        {L"a,\"x;y\";z", 2, {L"a", L"x;y"}},
        {L"  a \t,\tb  ", 2, {L"a", L"b"}},
        {L",,", 3, {L"", L"", L""}},
        {L"; comment only", 0, {}},
        {L"\"unterminated,quote", 2, {L"\"unterminated", L"quote"}},
        {L" \" padded \" ", 1, {L" padded "}},
        {L"\"", 1, {L"\""}},
        {L"one", 1, {L"one"}},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(c.count, GetListFieldCount(c.text)) << c.text;
        for (int n = 1; n <= c.count; ++n) {
            // The old text shows that an empty field is written too, as in ",,".
            wchar_t buffer[64] = L"stale";
            EXPECT_TRUE(GetListField(c.text, n, buffer, _countof(buffer))) << c.text << " #" << n;
            EXPECT_EQ(c.fields[n - 1], buffer) << c.text << " #" << n;
        }
        wchar_t beyond[64] = L"stale";
        EXPECT_FALSE(GetListField(c.text, c.count + 1, beyond, _countof(beyond))) << c.text;
        EXPECT_STREQ(L"", beyond) << "the buffer is emptied first: " << c.text;
    }
}

TEST(FieldList, EmptyTextLeavesTheBufferAlone)
{
    // Missing or empty text is refused before the buffer is touched, whereas a field number past
    // the end empties it.
    wchar_t buffer[16] = L"stale";
    EXPECT_FALSE(GetListField(L"", 1, buffer, _countof(buffer)));
    EXPECT_STREQ(L"stale", buffer);
    EXPECT_FALSE(GetListField(nullptr, 1, buffer, _countof(buffer)));
    EXPECT_STREQ(L"stale", buffer);
    EXPECT_EQ(0, GetListFieldCount(L""));
    EXPECT_EQ(0, GetListFieldCount(nullptr));
    EXPECT_FALSE(GetListField(L"a,b", 0, buffer, _countof(buffer)));
    EXPECT_FALSE(GetListField(L"a,b", -1, buffer, _countof(buffer)));
}

TEST(FieldList, ALongFieldIsCutToTheBuffer)
{
    const std::wstring text = L"x," + std::wstring(5000, L'y');
    wchar_t buffer[8];
    // No NUL is in the buffer beforehand, so the one after the seven characters must come from the
    // call.
    wmemset(buffer, L'#', _countof(buffer));
    EXPECT_TRUE(GetListField(text.c_str(), 2, buffer, _countof(buffer)));
    EXPECT_STREQ(L"yyyyyyy", buffer);
}

TEST(FieldList, NormalizeList)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // The quotes go but their comma stays, so "x, y" becomes two fields and a second pass would
    // not see the original list.
    const Case cases[] = {
        {L" a , \"b\" ,c ", L"a,b,c"},
        {L"\"x, y\",z", L"x,y,z"},
        {L"a;b,c", L"a"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t buffer[64];
        wcscpy(buffer, c.in);
        NormalizeList(buffer, _countof(buffer));
        EXPECT_STREQ(c.out, buffer) << c.in;
    }
    // Three characters and the NUL fill the buffer exactly; nothing may be cut.
    wchar_t small[4] = L"a,b";
    NormalizeList(small, _countof(small));
    EXPECT_STREQ(L"a,b", small);
}

TEST(FieldList, TrimBlanks)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"  x y \t", L"x y"}, {L"\t\t", L""}, {L"", L""}, {L"x", L"x"}, {L" \tx", L"x"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[32];
        wcscpy(buffer, c.in);
        TrimBlanks(buffer, _countof(buffer));
        EXPECT_STREQ(c.out, buffer) << c.in;
    }
    // A buffer without terminator within its size is read only up to its size.
    wchar_t full[4] = {L' ', L'a', L'b', L'c'};
    // Dropping the leading blank frees the place that the NUL needs.
    TrimBlanks(full, _countof(full));
    EXPECT_STREQ(L"abc", full);
}

}  // namespace

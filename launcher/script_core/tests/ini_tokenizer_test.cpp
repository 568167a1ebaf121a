/*
 * Checks how a text is split into tokens, how a line is divided into key and values, which keys
 * count as blank and how tokens are expanded. The splitting rules sit in a table that one
 * parameterized test walks row by row. Expansion is tested without an engine: the tests hand in
 * Marked, whose angle brackets show which texts went through it and how often.
 */
#include <gtest/gtest.h>

#include "ini_tokenizer.h"

namespace {

// A stand-in expansion that marks every text it sees.
std::wstring Marked(const std::wstring& text)
{
    return L"<" + text + L">";
}

struct SplitCase {
    const wchar_t* text;
    wchar_t separator;
    ValueList expected;
};

class SplitValueListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitValueListTest, Tokens)
{
    const SplitCase& c = GetParam();
    // The list starts with one entry so that appending can be told from replacing; the returned
    // count must leave that entry out.
    ValueList out{L"kept"};
    const int count = SplitValueList(c.text, out, c.separator);
    ASSERT_EQ(static_cast<int>(c.expected.size()), count);
    ValueList appended(out.begin() + 1, out.end());
    EXPECT_EQ(L"kept", out.front()) << "tokens are appended";
    EXPECT_EQ(c.expected, appended);
}

// A semicolon starts a comment unless it is quoted, lies between paired marks or is the separator
// itself. An empty token in the middle counts with a comma ("a,,b" gives three), but with a
// semicolon it ends the list ("a;;b" gives one). A backslash keeps a quote or percent sign from
// closing, so in the C:\dir row the quote never closes and the comma stays in the token. An
// unpaired percent sign likewise swallows the comma in "50%,b".
const SplitCase kSplitCases[] = {
    {L"a,b,c", L',', {L"a", L"b", L"c"}},
    {L"  a  ,\tb\t, c ", L',', {L"a", L"b", L"c"}},
    {L"", L',', {}},
    {L"   ", L',', {}},
    {L"; all comment", L',', {}},
    {L",b", L',', {L"", L"b"}},
    {L"a,,b", L',', {L"a", L"", L"b"}},
    {L"a,", L',', {L"a"}},
    {L"a;b,c", L',', {L"a"}},
    {L"\"a, b\",%X,Y%,c ; comment", L',', {L"a, b", L"%X,Y%", L"c"}},
    {L"'single; quoted',x", L',', {L"single; quoted", L"x"}},
    {L"\"say \\\"hi\\\"\",n", L',', {L"say \"hi\"", L"n"}},
    {L"\"C:\\dir\\\",x", L',', {L"C:\\dir\",x"}},
    {L"\"  padded  \"", L',', {L"  padded  "}},
    {L"\"unterminated, quote", L',', {L"unterminated, quote"}},
    {L"@HKLM;V@,`f;s;k`,z", L',', {L"@HKLM;V@", L"`f;s;k`", L"z"}},
    {L"@K;%A,B%;V@,z", L',', {L"@K;%A,B%;V@", L"z"}},
    {L"%A\\%,B%,z", L',', {L"%A%,B%", L"z"}},
    {L"50%,b", L',', {L"50%,b"}},
    {L"a\\,b", L',', {L"a\\", L"b"}},
    {L"key part ; comment", L'\0', {L"key part"}},
    {L"a,b", L'\0', {L"a,b"}},
    {L"file;section;key", L';', {L"file", L"section", L"key"}},
    {L"a;;b", L';', {L"a"}},
    {L"x\ry", L',', {L"x"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SplitValueListTest, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // row index is used instead of the text: the row with "%X,Y%" and a
                             // comment is case9.
                             return "case" + std::to_string(info.index);
                         });

TEST(SplitValueList, MissingTextGivesNothing)
{
    ValueList out;
    EXPECT_EQ(0, SplitValueList(static_cast<const wchar_t*>(nullptr), out, L','));
    EXPECT_TRUE(out.empty());
}

struct KeyValueCase {
    const wchar_t* line;
    const wchar_t* key;
    ValueList values;
};

TEST(SplitKeyValue, SplitsAtTheFirstEquals)
{
    const KeyValueCase cases[] = {
        {L"KEY=\"a, b\",%X,Y%,c ; note", L"KEY", {L"a, b", L"%X,Y%", L"c"}},
        {L"  KEY  =  v ", L"KEY", {L"v"}},
        {L"KEY=", L"KEY", {}},
        {L"KEY", L"KEY", {}},
        {L"A=b=c", L"A", {L"b=c"}},
        {L"   =value", L"", {}},
        {L"=value", L"", {}},
        {L"%NAME%=1", L"%NAME%", {L"1"}},
        {L"K;comment=1", L"K", {L"1"}},
        {L"\"quoted key\"=1", L"quoted key", {L"1"}},
    };
    for (const KeyValueCase& c : cases) {
        // Both outputs start with old content, so rows such as "KEY=" also prove that the call
        // replaces the list instead of appending to it.
        ValueList values{L"old"};
        std::wstring key = L"old";
        SplitKeyValue(c.line, values, key);
        EXPECT_EQ(c.key, key) << c.line;
        EXPECT_EQ(c.values, values) << c.line;
    }
}

TEST(IsBlankKey, EmptyOrCommentKeys)
{
    EXPECT_TRUE(IsBlankKey(std::wstring(L"")));
    EXPECT_TRUE(IsBlankKey(std::wstring(L" \t ")));
    EXPECT_TRUE(IsBlankKey(std::wstring(L"  ;x")));
    EXPECT_FALSE(IsBlankKey(std::wstring(L" a;")));
    EXPECT_FALSE(IsBlankKey(IniLine{L"SET", {}}));
    // The line overload looks at the key alone; a value does not make the line count as filled.
    EXPECT_TRUE(IsBlankKey(IniLine{L"", {L"v"}}));
}

TEST(SplitAndExpand, ExpandsEveryToken)
{
    ValueList out;
    EXPECT_EQ(3, SplitAndExpand(Marked, L"SOFTWARE\\X;%V%;x64", out, L';'));
    EXPECT_EQ((ValueList{L"<SOFTWARE\\X>", L"<%V%>", L"<x64>"}), out);
}

TEST(ReadActionLine, CopiesTheKeyAndExpandsEachValueOnce)
{
    // The empty middle value must come back as "<>": it is expanded like the others and keeps its
    // place, so later arguments do not shift. The key stays unexpanded.
    const IniLine line{L"%A%", {L"%B%", L"", L"c"}};
    std::wstring key;
    ValueList args{L"stale"};
    EXPECT_EQ(3, ReadActionLine(Marked, key, args, line));
    EXPECT_EQ(L"%A%", key);
    EXPECT_EQ((ValueList{L"<%B%>", L"<>", L"<c>"}), args);

    EXPECT_EQ(0, ReadActionLine(Marked, key, args, IniLine{L"K", {}}));
    EXPECT_TRUE(args.empty());

    EXPECT_EQ(1, ReadActionLine(nullptr, key, args, IniLine{L"K", {L"%B%"}}));
    EXPECT_EQ((ValueList{L"%B%"}), args) << "without an expansion the values stay as written";
}

}  // namespace

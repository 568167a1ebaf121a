// Table tests of the record's parts: zone offsets, file names, bounded appends, escaping, and
// known answers that pin the independent MD5 and RC4 the end-to-end tests check with.
#include <gtest/gtest.h>

#include "bounded_text.h"
#include "record_date.h"
#include "record_file.h"
#include "reference_crypto.h"
#include "xml_escape.h"

// The table has offsets on both sides of UTC, including half and three-quarter hours; -765, for
// one, is 12 * 60 + 45 minutes and must read "+12:45".
TEST(RecordDate, ZoneOffsetsFromBias)
{
    struct Case {
        long bias;
        const char* text;
    } cases[] = {
        {-330, "+05:30"}, {210, "-03:30"}, {0, "+00:00"}, {-600, "+10:00"},
        {-660, "+11:00"}, {300, "-05:00"}, {-765, "+12:45"}, {60, "-01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatZoneOffset(c.bias)) << c.bias;
}

// Single-digit values show that each field after the year is padded to two digits.
TEST(RecordDate, FullDateText)
{
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 1;
    t.wDay = 9;
    t.wHour = 7;
    t.wMinute = 5;
    t.wSecond = 3;
    EXPECT_EQ("2026-01-09T07:05:03+05:30", FormatRecordDate(t, -330));
    EXPECT_EQ("2026-01-09T07:05:03-03:30", FormatRecordDate(t, 210));
}

// Refused names cover empty and dot-only names, separators, colons, wildcards, a control character
// and device names, including "COM9 " with a trailing blank. "CONSOLE" and "COM10" prove that
// device names are compared whole, not by prefix.
TEST(RecordFileName, SafeAndRefusedNames)
{
    struct Case {
        const wchar_t* name;
        bool safe;
    } cases[] = {
        {L"USB001", true},      {L"WSD-1234", true},     {L"printer 2", true},  {L"a.b", true},
        {L"", false},           {L".", false},           {L"..", false},        {L"..\\x", false},
        {L"a\\b", false},       {L"a/b", false},         {L"C:x", false},       {L"x:stream", false},
        {L"CON", false},        {L"con", false},         {L"NUL.txt", false},   {L"LPT1", false},
        {L"COM9 ", false},      {L"a*b", false},         {L"a?b", false},       {L"a|b", false},
        {L"a\tb", false},       {L"a<b", false},         {L"CONSOLE", true},    {L"COM10", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeRecordName(c.name)) << '"' << testing::PrintToString(std::wstring(c.name)) << '"';
}

TEST(BoundedText, RefusesAppendsThatDoNotFitAndStaysTerminated)
{
    char buffer[8];
    // Filling with 'Z' makes a missing terminator show up in the string comparison below.
    std::memset(buffer, 'Z', sizeof buffer);
    BoundedText text(buffer, sizeof buffer);
    EXPECT_TRUE(text.Append("abc"));
    EXPECT_TRUE(text.Append("defg"));  // 7 characters and the NUL fill the buffer
    EXPECT_FALSE(text.Append("h"));
    EXPECT_TRUE(text.overflowed());
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_FALSE(text.Append(""));  // once overflowed, the text stays marked
}

// Narrow and wide overloads are both exercised; the ampersands added by the escapes must not be
// escaped again.
TEST(XmlEscape, EscapesMarkupCharacters)
{
    EXPECT_EQ("a&lt;b&gt;&amp;&quot;c&apos;", EscapeXml(std::string("a<b>&\"c'")));
    EXPECT_EQ(L"plain", EscapeXml(std::wstring(L"plain")));
    EXPECT_EQ(L"&lt;ID&gt;", EscapeXml(std::wstring(L"<ID>")));
}

TEST(ReferenceCrypto, KnownAnswers)
{
    // The empty message is all padding, one block.
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", reference::Md5HexUpper(""));
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", reference::Md5HexUpper("abc"));
    // 80 bytes need two blocks, so this case checks that the state carries over from one to the
    // next.
    EXPECT_EQ("57EDF4A22BE3C955AC49DA2E2107B67A",
              reference::Md5HexUpper("12345678901234567890123456789012345678901234567890123456789012345678901234567890"));
    // RFC 6229, 128-bit key 0x0102...10, key stream at offset 0.
    std::array<uint8_t, 16> key;
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(i + 1);
    // Enciphering zero bytes exposes the key stream itself, since x ^ 0 is x.
    std::string stream = reference::Rc4(key, std::string(8, '\0'));
    bool ok = false;
    EXPECT_EQ(reference::FromHex("9ac7cc9a609d1ef7", ok), stream);
    EXPECT_TRUE(ok);
}

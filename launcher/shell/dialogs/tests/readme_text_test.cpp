// The read-me viewer's decoding: every encoding a medium may carry, and lengths that end mid-way
// through a character.
#include <gtest/gtest.h>
#include <string>
#include "readme_text.h"

namespace {

using shell::DecodeReadmeText;
using shell::DetectReadmeEncoding;
using shell::ReadmeEncoding;

// Builds a string with explicit byte values. Taking ints lets 0xFF or 0xE9 stand in the braces
// without a cast, and pushing byte by byte keeps the zeros of UTF-16 text, at which a string built
// from a plain literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// One row of the table: the raw file bytes and what both functions must make of them. The name
// serves as the failure message and also as part of the test's name.
struct DecodeCase {
    const char* name;
    std::string bytes;
    ReadmeEncoding encoding;
    std::wstring text;
};

class ReadmeDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ReadmeDecode, ShowsTheTextOfTheFile)
{
    const DecodeCase& c = GetParam();
    // Both checks are non-fatal, so a case with the wrong encoding still shows what text came out.
    // The two functions are called separately, each on the same raw bytes with the mark still in
    // place.
    EXPECT_EQ(c.encoding, DetectReadmeEncoding(c.bytes)) << c.name;
    EXPECT_EQ(c.text, DecodeReadmeText(c.bytes)) << c.name;
}

// Expected texts never contain the mark. In the odd-length case FF FE 4F 00 4B 00 58, the mark
// goes, two pairs give OK, and the lone 58 is dropped. The literal with \x00e4 is split in two
// because the hex escape would otherwise take the following c as another digit.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ReadmeDecode,
    ::testing::Values(
        DecodeCase{"utf16le with mark", Bytes({0xFF, 0xFE, 'H', 0, 'i', 0, 0xE9, 0}), ReadmeEncoding::Utf16LE,
                   L"Hi\x00e9"},
        DecodeCase{"utf16be with mark is not byte-swapped",
                   Bytes({0xFE, 0xFF, 0, 'H', 0, 'i', 0x30, 0x42}), ReadmeEncoding::Utf16BE, L"Hi\x3042"},
        DecodeCase{"utf16le without mark, told by its line end", Bytes({'A', 0, '\r', 0, '\n', 0, 'B', 0}),
                   ReadmeEncoding::Utf16LE, L"A\r\nB"},
        DecodeCase{"utf16be without mark, told by its line end", Bytes({0, 'A', 0, '\r', 0, '\n', 0, 'B'}),
                   ReadmeEncoding::Utf16BE, L"A\r\nB"},
        DecodeCase{"utf8 with mark", Bytes({0xEF, 0xBB, 0xBF, 'C', 0xC3, 0xA9}), ReadmeEncoding::Utf8,
                   L"C\x00e9"},
        DecodeCase{"utf8 without mark", Bytes({'n', 0xC3, 0xA4, 'c', 'h', 's', 't', 'e'}), ReadmeEncoding::Utf8,
                   L"n\x00e4" L"chste"},
        DecodeCase{"plain ascii", std::string("Read me\r\nfirst"), ReadmeEncoding::Ansi, L"Read me\r\nfirst"},
        DecodeCase{"8-bit text that is no utf8", Bytes({'c', 'a', 'f', 0xE9}), ReadmeEncoding::Ansi,
                   L"caf\x00e9"},
        DecodeCase{"odd length utf16le drops the half character", Bytes({0xFF, 0xFE, 'O', 0, 'K', 0, 'X'}),
                   ReadmeEncoding::Utf16LE, L"OK"},
        DecodeCase{"odd length utf16be drops the half character", Bytes({0xFE, 0xFF, 0, 'O', 0, 'K', 0}),
                   ReadmeEncoding::Utf16BE, L"OK"},
        DecodeCase{"a mark alone is an empty text", Bytes({0xFF, 0xFE}), ReadmeEncoding::Utf16LE, L""},
        DecodeCase{"mark and one stray byte", Bytes({0xFE, 0xFF, 0x41}), ReadmeEncoding::Utf16BE, L""},
        DecodeCase{"one byte is an empty text", std::string("A"), ReadmeEncoding::Ansi, L""},
        DecodeCase{"the text ends at a nul", Bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}), ReadmeEncoding::Utf16LE,
                   L"a"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        // The test framework accepts only letters, digits and underscores here, so "utf8 with
        // mark" becomes utf8_with_mark. Names must remain distinct after this replacement. The
        // cast matters because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ReadmeDecode, EmptyFileGivesEmptyText)
{
    EXPECT_EQ(L"", DecodeReadmeText(std::string()));
}

// A long big-endian file: every character comes back in order, none swapped.
TEST(ReadmeDecode, LongBigEndianFileKeepsEveryCharacter)
{
    // The characters run from 0x0100 to 0x02F3. The first is stored as 01 00 and would read as
    // 0x0001 if swapped; the zero low bytes of 0x0100 and 0x0200 also show that a single zero byte
    // does not end the text.
    std::wstring expected;
    std::string bytes = Bytes({0xFE, 0xFF});
    for (wchar_t c = 0x0100; c < 0x0100 + 500; ++c) {
        expected += c;
        bytes.push_back(static_cast<char>(c >> 8));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    EXPECT_EQ(expected, DecodeReadmeText(bytes));
}

}  // namespace

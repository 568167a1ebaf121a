// Coordinates, colours, control kinds and list look-ups of screen files.
#include <gtest/gtest.h>
#include "screen_syntax.h"

using namespace controls;

namespace {

// Runs the parsers of screen files over tables of text and expected values. Each row is a small
// struct that a parameterised fixture hands to its TEST_P, so a new case needs only a new row.
// Plain tests cover the inputs that do not suit a table and the list look-up. Many rows pin down
// the fallback for malformed text, which is a value and not an error.
struct CoordinateCase {
    int extent;
    const wchar_t* text;
    int expected;
};

class ParseCoordinateTest : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(ParseCoordinateTest, GivesPixel)
{
    const CoordinateCase& c = GetParam();
    EXPECT_EQ(c.expected, ParseCoordinate(c.extent, c.text)) << "text " << testing::PrintToString(std::wstring(c.text));
}

// Pixels run from 0 to extent - 1, so 0R and 100% both mean 789 in an extent of 790. Without a
// known letter or a percent sign the leading number stands as it is, and text without one gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ParseCoordinateTest,
    ::testing::Values(
        CoordinateCase{790, L"120", 120},
        CoordinateCase{790, L"10R", 779},       // 790 - 10 - 1
        CoordinateCase{554, L"10B", 543},
        CoordinateCase{790, L"10B", 779},       // the letters are interchangeable on either axis
        CoordinateCase{790, L"0R", 789},
        CoordinateCase{790, L"50%", 394},       // truncation of 0.5 * 789
        CoordinateCase{790, L"100%", 789},
        CoordinateCase{101, L"33%", 33},        // 0.33 * 100 computed in floating point
        CoordinateCase{790, L"10r", 10},        // case-sensitive: a lower-case r is no letter
        CoordinateCase{790, L"abc", 0},
        CoordinateCase{790, L"", 0},
        CoordinateCase{1, L"7", 7},             // numbers of other keys: extent 1
        CoordinateCase{790, L" 25", 25}));

TEST(ParseCoordinate, TextThatDoesNotFitGivesZero)
{
    // Two hundred digits are far beyond an int; the answer is 0, not a clipped or wrapped number.
    std::wstring longText(200, L'1');
    EXPECT_EQ(0, ParseCoordinate(790, longText.c_str()));
    EXPECT_EQ(0, ParseCoordinate(790, nullptr));
}

struct ColourCase {
    const wchar_t* text;
    COLORREF expected;
};

class ParseColorCodeTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ParseColorCodeTest, GivesColour)
{
    const ColourCase& c = GetParam();
    // The length passed includes the terminating NUL.
    EXPECT_EQ(c.expected, ParseColorCode(c.text, wcslen(c.text) + 1));
}

// Hexadecimal text is written red first, although a COLORREF holds red in its low byte: FF0000
// becomes 0x0000FF. In the decimal form 256 is 0x100, whose low byte is 0. Malformed text gives
// the same value as real black.
INSTANTIATE_TEST_SUITE_P(Table, ParseColorCodeTest,
    ::testing::Values(
        ColourCase{L"255,0,0", RGB(255, 0, 0)},
        ColourCase{L"FF0000", RGB(255, 0, 0)},
        ColourCase{L" 10 , 20 , 30 ", RGB(10, 20, 30)},
        ColourCase{L"00FF80", RGB(0, 255, 128)},
        ColourCase{L"0x0000FF", RGB(0, 0, 255)},
        ColourCase{L"256,1,2", RGB(0, 1, 2)},    // low byte of each field
        ColourCase{L"255,0", RGB(0, 0, 0)},      // wrong field count: black
        ColourCase{L"1,2,3,4", RGB(0, 0, 0)},
        ColourCase{L"551F2A", RGB(0x55, 0x1F, 0x2A)}));

struct KindCase {
    const wchar_t* text;
    int kind;
};

class GetDispCtrlKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(GetDispCtrlKindTest, MapsName)
{
    EXPECT_EQ(GetParam().kind, GetDispCtrlKind(GetParam().text));
}

// Names must match in full, and 0 stands for an unknown one. KELVOR_ANIMETION is the spelling that
// maps to 8, so correcting it would stop that name from being found.
INSTANTIATE_TEST_SUITE_P(Table, GetDispCtrlKindTest,
    ::testing::Values(
        KindCase{L"KELVOR_TEXT", 1}, KindCase{L"KELVOR_BUTTON", 2}, KindCase{L"KELVOR_BITMAP", 3},
        KindCase{L"KELVOR_RADIOBUTTON", 4}, KindCase{L"KELVOR_CHECKBOX", 5}, KindCase{L"KELVOR_FRAME", 6},
        KindCase{L"KELVOR_ICON", 7}, KindCase{L"KELVOR_ANIMETION", 8}, KindCase{L"KELVOR_PROGRESS", 10},
        KindCase{L"KELVOR_BGCOLOR", 13}, KindCase{L"KELVOR_LISTBOX", 128},
        KindCase{L"KELVOR_STANDARDBUTTON", 129}, KindCase{L"KELVOR_RICHTEXT", 130},
        KindCase{L"KELVOR_STANDARDEDITBOX", 131}, KindCase{L"KELVOR_LISTVIEW", 140},
        KindCase{L"kelvor_button", 2},          // without regard to case
        KindCase{L"KELVOR_BUTTONX", 0},         // whole-string comparison
        KindCase{L"KELVOR_ANIMATION", 0}, KindCase{L"", 0}));

TEST(GetListIndex, FindsPositionOrZero)
{
    // Positions count from zero, so Gamma is 2. A miss also gives 0, the position of the first
    // entry.
    EXPECT_EQ(2, GetListIndex(L"Alpha,Beta,Gamma", L"gamma"));
    EXPECT_EQ(0, GetListIndex(L"Alpha,Beta,Gamma", L"Delta"));
    EXPECT_EQ(0, GetListIndex(L"Alpha,Beta,Gamma", L"Gam"));  // equal length required
}

}  // namespace

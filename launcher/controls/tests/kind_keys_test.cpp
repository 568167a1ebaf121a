// Each kind's own keys, read by the kind from its section of a screen file through its host: the
// bitmap button's skin words and text offsets, the frame's colours and sizes with their defaults,
// the step progress's colours, expanded texts and list. The other kinds read none of them.
#include <gtest/gtest.h>
#include <string>
#include "button_family.h"
#include "control_kinds.h"
#include "control_test_host.h"
#include "kind_keys.h"
#include "section_keys.h"
#include "test_support.h"

using namespace controls;

namespace {

// Colours appear in both accepted forms, three decimal numbers or six hex digits in red, green,
// blue order. Names between percent signs are variables that SetUp defines. NOTHING holds none of
// the keys under test, which makes it the section for the defaults.
const wchar_t kScreen[] = LR"([FRAME_KEYS]
FRAMECOLOR=255,0,0
FRAMESHADOW=00FF00
FRAMEWIDTH=6
FRAMESHADOWPOS=3
FRAMERGNWIDTH=30
FRAMERGNHEIGHT=10
[STEPS]
FONTCOLOR=1,2,3
FONTGRAYCOLOR=0A0B0C
FONTSTEPCOLOR=4,5,6
FONTITEMCOLOR=7,8,9
STEP1TEXT=%FIRST%
STEP1CAPTION=First
STEP4CAPTION=Fourth
STEPITEM="a, b",c,%LAST%
STEP=%STEPNO%
ITEM=%CURRENT%
STEPNUM=%COUNT%
[BUTTON]
BUTTONCOLOR=%SKIN%
BUTTONSIZE=W
ON_OFFSET=2, 3
OFF_OFFSET=5,6
DISABL_OFFSET=4
[EVERY_KIND]
BUTTONCOLOR=RED
BUTTONSIZE=W
ON_OFFSET=2,3
FRAMECOLOR=255,0,0
FRAMEWIDTH=9
FONTCOLOR=1,2,3
STEP1TEXT=One
STEPITEM=a,b
STEPNUM=3
[FORMS]
LONG=abcdef
NUMBER=12
EMPTY=
RGB=1, 2, 3
HEX=0A0B0C
PAIR=7, 8
HALF=9
[NOTHING]
CLASS=KELVOR_TEXT
)";

class KindKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WriteUtf16Ini(screen_, kScreen));
        // The variables have to be in the host before a test calls Read, since the values are
        // expected to be expanded by the time the record comes back.
        host_.SetVariable(L"FIRST", L"Prepare");
        host_.SetVariable(L"LAST", L"d");
        host_.SetVariable(L"STEPNO", L"2");
        host_.SetVariable(L"CURRENT", L"b");
        host_.SetVariable(L"COUNT", L"3");
        host_.SetVariable(L"SKIN", L"BLUE");
        // The folder that the button's image path starts with.
        host_.SetVariable(L"BITMAP", dir_.path());
    }
    // The record of a control of the kind after its kind has read the section.
    DispCtrlRecord Read(int kind, const wchar_t* section)
    {
        // A new record for each call, so nothing a test sees can be left from an earlier read.
        DispCtrlRecord record;
        record.kind = kind;
        record.section = section;
        ReadKindKeys(record, Keys(section));
        return record;
    }
    SectionKeys Keys(const wchar_t* section) const { return SectionKeys(screen_, section); }

    controlstest::TestControlHost host_;
    testsupport::TempDir dir_{L"kvkindkeys"};
    // Built from dir_, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    std::wstring screen_ = dir_.file(L"screen.ini");
};

TEST_F(KindKeys, FrameTakesItsColoursAndSizes)
{
    // The frame keys are copied out, because the record Read returns is gone at the end of this
    // statement.
    const FrameKeys keys = Read(kKindFrame, L"FRAME_KEYS").frame;
    EXPECT_EQ(keys.color, RGB(255, 0, 0));
    EXPECT_EQ(keys.shadow, RGB(0, 255, 0));
    EXPECT_EQ(keys.width, 6);
    EXPECT_EQ(keys.shadowPos, 3);
    EXPECT_EQ(keys.regionWidth, 30);
    EXPECT_EQ(keys.regionHeight, 10);
}

TEST_F(KindKeys, FrameWithoutKeysTakesTheDefaults)
{
    // Read is not used here because it starts from a new record, and the point is a record that
    // already holds other values.
    DispCtrlRecord record;
    record.kind = kKindFrame;
    record.frame.width = 9;  // left from an earlier read: the reader starts again from the defaults
    ReadKindKeys(record, Keys(L"NOTHING"));
    // A COLORREF keeps blue in the high byte, so 0x551F2A is red 42, green 31, blue 85.
    EXPECT_EQ(record.frame.color, static_cast<COLORREF>(0x551F2A));
    EXPECT_EQ(record.frame.shadow, RGB(209, 209, 209));
    EXPECT_EQ(record.frame.width, 4);
    EXPECT_EQ(record.frame.shadowPos, 2);
    EXPECT_EQ(record.frame.regionWidth, 20);
    EXPECT_EQ(record.frame.regionHeight, 20);
}

TEST_F(KindKeys, StepProgressExpandsItsTextsListAndNumbers)
{
    DispCtrlRecord record = Read(kKindProgress, L"STEPS");
    // The keys are held through a pointer that is empty for the other kinds, so it is checked
    // before it is followed.
    ASSERT_TRUE(record.steps);
    const StepProgressKeys& k = *record.steps;
    EXPECT_EQ(k.fontColor, RGB(1, 2, 3));
    EXPECT_EQ(k.grayColor, RGB(10, 11, 12));
    EXPECT_EQ(k.stepColor, RGB(4, 5, 6));
    EXPECT_EQ(k.itemColor, RGB(7, 8, 9));
    // The keys count the steps from 1 and the arrays from 0: STEP1TEXT goes to index 0 and
    // STEP4CAPTION to index 3. Steps without a key stay as empty texts.
    EXPECT_EQ(k.stepText[0], L"Prepare");
    EXPECT_EQ(k.stepCaption[0], L"First");
    EXPECT_EQ(k.stepText[1], L"");
    EXPECT_EQ(k.stepCaption[3], L"Fourth");
    // The value "a, b",c,%LAST% first gets d for its variable, then loses its quotes to blanks.
    // Splitting at the commas and trimming leaves a, b, c and d, so the comma inside the quotes
    // separates too and the count is 4.
    EXPECT_EQ(k.stepItems, L"a,b,c,d") << "expanded, quotes become blanks, fields trimmed and joined";
    EXPECT_EQ(k.stepItemCount, 4);
    EXPECT_EQ(k.step, 2) << "expanded, then a number";
    EXPECT_EQ(k.item, L"b");
    EXPECT_EQ(k.stepNum, 3);
}

TEST_F(KindKeys, StepProgressWithoutKeysHasEmptyStepsAndBlackText)
{
    DispCtrlRecord record = Read(kKindProgress, L"NOTHING");
    ASSERT_TRUE(record.steps) << "the step progress always has its keys";
    EXPECT_EQ(record.steps->fontColor, RGB(0, 0, 0));
    EXPECT_EQ(record.steps->stepItems, L"");
    EXPECT_EQ(record.steps->stepItemCount, 0);
    EXPECT_EQ(record.steps->step, 0);
    EXPECT_EQ(record.steps->stepNum, 0);
}

TEST_F(KindKeys, BitmapButtonTakesItsSkinWordsAndTextOffsets)
{
    DispCtrlRecord record = Read(kKindButton, L"BUTTON");
    EXPECT_EQ(record.button.color, L"BLUE") << "expanded";
    EXPECT_EQ(record.button.size, L"W");
    // The section has a blank after the comma here and none in OFF_OFFSET; both forms must give
    // the same kind of pair.
    EXPECT_EQ(record.button.onOffset.x, 2);
    EXPECT_EQ(record.button.onOffset.y, 3);
    EXPECT_EQ(record.button.offOffset.x, 5);
    EXPECT_EQ(record.button.offOffset.y, 6);
    EXPECT_EQ(record.button.disableOffset.x, 4);
    EXPECT_EQ(record.button.disableOffset.y, 0) << "a missing second number";
    // The skin's file names are made of the two words.
    EXPECT_EQ(ButtonImagePath(record, L'L', kStateOff), dir_.path() + L"\\BTN_L_OFF_BLUE_W.BMP");

    DispCtrlRecord bare = Read(kKindButton, L"NOTHING");
    EXPECT_EQ(bare.button.color, L"");
    EXPECT_EQ(bare.button.size, L"");
    EXPECT_EQ(bare.button.onOffset.x, 0);
    EXPECT_EQ(bare.button.disableOffset.y, 0);
}

// A section may hold another kind's keys: only the kind they belong to takes them.
class KindsWithoutTheseKeys : public KindKeys, public ::testing::WithParamInterface<int> {};

TEST_P(KindsWithoutTheseKeys, TakeNoneOfThem)
{
    // The section gives values that differ from every default checked below, such as FRAMEWIDTH=9
    // against 4, so a key read by mistake would show.
    DispCtrlRecord record = Read(GetParam(), L"EVERY_KIND");
    EXPECT_EQ(record.button.color, L"");
    EXPECT_EQ(record.button.onOffset.x, 0);
    // The frame's defaults are in the record even for a kind that reads no frame keys.
    EXPECT_EQ(record.frame.color, static_cast<COLORREF>(0x551F2A));
    EXPECT_EQ(record.frame.width, 4);
    EXPECT_FALSE(record.steps);
}

// The button, the frame and the step progress are left out because they do read keys from this
// section. A kind that gains one of these keys has to leave this list.
INSTANTIATE_TEST_SUITE_P(Kinds, KindsWithoutTheseKeys,
                         ::testing::Values(kKindNone, kKindText, kKindBitmap, kKindRadio, kKindCheckBox, kKindIcon,
                                           kKindAnimation, kKindBgColor, kKindListBox, kKindStdButton,
                                           kKindRichText, kKindEditBox, kKindListView, 99));

// The counterpart of the test above: it shows that the section can be read, so the empty results
// there come from the kind and not from a broken section.
TEST_F(KindKeys, EveryKindThatHasKeysTakesThemFromTheSameSection)
{
    EXPECT_EQ(Read(kKindButton, L"EVERY_KIND").button.color, L"RED");
    EXPECT_EQ(Read(kKindFrame, L"EVERY_KIND").frame.width, 9);
    DispCtrlRecord steps = Read(kKindProgress, L"EVERY_KIND");
    ASSERT_TRUE(steps.steps);
    EXPECT_EQ(steps.steps->stepNum, 3);
}

TEST_F(KindKeys, SectionKeysReadEachFormOfValue)
{
    const SectionKeys keys = Keys(L"FORMS");
    EXPECT_EQ(keys.Text(L"LONG"), L"abcdef");
    // The size counts the closing null, so four leaves room for three characters.
    EXPECT_EQ(keys.Text(L"LONG", 4), L"abc") << "a buffer of four characters";
    EXPECT_EQ(keys.Text(L"MISSING"), L"");
    EXPECT_EQ(keys.Number(L"NUMBER", 7), 12);
    EXPECT_EQ(keys.Number(L"MISSING", 7), 7);
    // A key that is present but empty counts as missing and gives the default.
    EXPECT_EQ(keys.Number(L"EMPTY", 7), 7);
    EXPECT_EQ(keys.Colour(L"RGB", 5), RGB(1, 2, 3));
    EXPECT_EQ(keys.Colour(L"HEX", 5), RGB(10, 11, 12));
    // The default is returned as it stands, not parsed as a colour text.
    EXPECT_EQ(keys.Colour(L"MISSING", 5), static_cast<COLORREF>(5));
    POINT pair = keys.Pair(L"PAIR");
    EXPECT_EQ(pair.x, 7);
    EXPECT_EQ(pair.y, 8);
    POINT half = keys.Pair(L"HALF");
    EXPECT_EQ(half.x, 9);
    EXPECT_EQ(half.y, 0);
}

}  // namespace

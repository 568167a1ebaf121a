// Geometry and colours of the step-progress control, computed with a fixed-width font: small
// letters 7 pixels wide and 13 high, large ones 9 by 16; the control is 200 by 400.
#include <gtest/gtest.h>
#include "step_progress_layout.h"

using namespace controls;

namespace {

constexpr COLORREF kFont = RGB(0, 0, 200);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kStep = RGB(200, 0, 0);
constexpr COLORREF kItem = RGB(255, 255, 255);

SIZE Measure(const std::wstring& text, bool large)
{
    int n = static_cast<int>(text.size());
    return large ? SIZE{9 * n, 16} : SIZE{7 * n, 13};
}

StepProgressKeys Keys(int stepNum, int step, const wchar_t* items = L"", const wchar_t* item = L"")
{
    StepProgressKeys k;
    k.fontColor = kFont;
    k.grayColor = kGray;
    k.stepColor = kStep;
    k.itemColor = kItem;
    for (int i = 0; i < kMaxSteps; ++i) {
        k.stepText[i] = L"Step " + std::to_wstring(i + 1);
        k.stepCaption[i] = L"Caption " + std::to_wstring(i + 1);
    }
    k.stepItems = items;
    k.step = step;
    k.item = item;
    k.stepNum = stepNum;
    return k;
}

StepProgressFrame Frame(bool rtl = false)
{
    StepProgressFrame f;
    f.paint = RECT{0, 0, 200, 400};
    f.rtl = rtl;
    f.checkMark = SIZE{12, 10};
    return f;
}

std::vector<StepOp> Layout(const StepProgressKeys& k, const StepProgressFrame& f)
{
    return LayoutStepProgress(k, f, Measure, [](const std::wstring& s) { return s; });
}

std::vector<StepOp> OfKind(const std::vector<StepOp>& ops, StepOpKind kind)
{
    std::vector<StepOp> out;
    for (const StepOp& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

const StepOp* TextOp(const std::vector<StepOp>& ops, const std::wstring& text)
{
    for (const StepOp& op : ops)
        if (op.kind == StepOpKind::Text && op.text == text)
            return &op;
    return nullptr;
}

void ExpectRect(const RECT& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(StepProgressLayout, ColoursFollowTheCurrentStep)
{
    struct Case {
        int stepNum, step;
        std::vector<COLORREF> texts;  // title and caption of each step
        size_t fills;
    };
    const Case cases[] = {
        {3, 2, {kGray, kGray, kStep, kItem, kFont, kFont}, 2},
        {3, 1, {kStep, kItem, kFont, kFont, kFont, kFont}, 2},
        {3, 3, {kGray, kGray, kGray, kGray, kStep, kItem}, 2},
        {3, 0, {kFont, kFont, kFont, kFont, kFont, kFont}, 0},  // no current step: no tab
        {3, 5, {kGray, kGray, kGray, kGray, kGray, kGray}, 0},
        {0, 1, {}, 0},
        {6, 1, {kStep, kItem, kFont, kFont, kFont, kFont, kFont, kFont}, 2},  // texts for four steps only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "STEPNUM " << c.stepNum << " STEP " << c.step);
        std::vector<StepOp> ops = Layout(Keys(c.stepNum, c.step), Frame());
        std::vector<COLORREF> colours;
        for (const StepOp& op : OfKind(ops, StepOpKind::Text))
            colours.push_back(op.colour);
        EXPECT_EQ(colours, c.texts);
        EXPECT_EQ(ops.size() - colours.size(), c.fills);
        for (const StepOp& op : ops) {
            if (op.kind != StepOpKind::Text) {
                EXPECT_EQ(op.colour, kFont) << "tab and item box are filled with FONTCOLOR";
            }
        }
    }
}

TEST(StepProgressLayout, StepOneWithoutItemsSitsOnARoundedTab)
{
    std::vector<StepOp> ops = Layout(Keys(2, 1), Frame());
    const StepOp* title = TextOp(ops, L"Step 1");
    const StepOp* caption = TextOp(ops, L"Caption 1");
    ASSERT_TRUE(title && caption);
    EXPECT_FALSE(title->large);
    EXPECT_TRUE(caption->large);
    ExpectRect(title->rect, 10, 9, 200, 26);      // 20 high from 6, 13-pixel text centred
    ExpectRect(caption->rect, 26, 36, 200, 54);   // from title bottom + 2 + 6, 16-pixel text centred
    std::vector<StepOp> round = OfKind(ops, StepOpKind::RoundFill);
    std::vector<StepOp> square = OfKind(ops, StepOpKind::SquareFill);
    ASSERT_EQ(round.size(), 1u);
    ASSERT_EQ(square.size(), 1u);
    ExpectRect(round[0].rect, 16, 28, 200, 60);   // 6 above and below the caption's slot
    ExpectRect(square[0].rect, 36, 28, 200, 60);  // squares the right corners; the lower left stays round
    ExpectRect(TextOp(ops, L"Step 2")->rect, 10, 69, 200, 86);  // 12 below the caption
}

TEST(StepProgressLayout, ItemsBeforeTheCurrentOneCarryACheckMark)
{
    struct Case {
        const wchar_t* item;
        std::vector<int> markedRows;  // row tops of the marked items
    };
    const Case cases[] = {
        {L"b", {56}},
        {L" B ", {56}},           // blanks trimmed, case ignored
        {L"a", {}},
        {L"z", {56, 78, 100}},    // not in the list: every item is done
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ITEM " << testing::PrintToString(std::wstring(c.item)));
        StepProgressKeys k = Keys(2, 1, L"A,B,C", c.item);
        std::vector<StepOp> ops = Layout(k, Frame());
        std::vector<int> tops;
        for (const StepOp& mark : OfKind(ops, StepOpKind::CheckMark)) {
            EXPECT_EQ(mark.rect.left, 48 - 12 - 5);
            tops.push_back(mark.rect.top - 5);  // centred: (20 - 10) / 2
        }
        EXPECT_EQ(tops, c.markedRows);
        ASSERT_TRUE(TextOp(ops, L"A"));
        EXPECT_EQ(TextOp(ops, L"A")->colour, kItem);
        ExpectRect(TextOp(ops, L"A")->rect, 48, 59, 200, 76);
        ExpectRect(TextOp(ops, L"C")->rect, 48, 103, 200, 120);
        ExpectRect(TextOp(ops, L"Step 2")->rect, 10, 135, 200, 152);  // 12 below the last item
    }
}

TEST(StepProgressLayout, TabAndItemBoxJoinWithOneRoundedCornerEach)
{
    std::vector<StepOp> ops = Layout(Keys(1, 1, L"A,B,C", L"B"), Frame());
    std::vector<StepOp> round = OfKind(ops, StepOpKind::RoundFill);
    std::vector<StepOp> square = OfKind(ops, StepOpKind::SquareFill);
    ASSERT_EQ(round.size(), 2u);
    ExpectRect(round[0].rect, 16, 28, 200, 60);    // the tab
    ExpectRect(round[1].rect, 16, 98, 200, 126);   // the last item, 6 below its row
    ASSERT_EQ(square.size(), 6u);
    ExpectRect(square[0].rect, 36, 28, 200, 60);   // tab: right corners
    ExpectRect(square[1].rect, 16, 44, 200, 60);   // tab: lower half, joins the box
    ExpectRect(square[2].rect, 16, 54, 200, 78);   // item A: 2 above and below its row
    ExpectRect(square[3].rect, 16, 76, 200, 100);  // item B
    ExpectRect(square[4].rect, 58, 98, 200, 126);  // item C: right corners
    ExpectRect(square[5].rect, 16, 98, 200, 112);  // item C: upper half; the lower left stays round
}

TEST(StepProgressLayout, WithoutACurrentItemNoItemsAreListed)
{
    for (const wchar_t* item : {L"", L"   "}) {
        std::vector<StepOp> ops = Layout(Keys(1, 1, L"A,B", item), Frame());
        EXPECT_EQ(TextOp(ops, L"A") != nullptr, item[0] != L'\0') << "a blank ITEM still lists the items";
        if (item[0] == L'\0') {
            EXPECT_EQ(OfKind(ops, StepOpKind::SquareFill).size(), 1u) << "the tab's lower left stays round";
            EXPECT_TRUE(OfKind(ops, StepOpKind::CheckMark).empty());
        }
    }
}

// The tab's lower outer corner is squared by a fill over its lower half whenever a current item
// is named, also when no item box follows it; without one the corner stays round.
TEST(StepProgressLayout, TheTabsLowerCornerIsSquareWheneverAnItemIsNamed)
{
    struct Case {
        const char* name;
        const wchar_t* items;
        const wchar_t* item;
        bool rtl;
        bool squared;
    };
    const Case cases[] = {
        {"item and list", L"A,B", L"B", false, true},
        {"item without list", L"", L"B", false, true},
        {"list without item", L"A,B", L"", false, false},
        {"neither", L"", L"", false, false},
        {"right to left, item without list", L"", L"B", true, true},
        {"right to left, list without item", L"A,B", L"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StepOp> ops = Layout(Keys(1, 1, c.items, c.item), Frame(c.rtl));
        const RECT lowerHalf = c.rtl ? RECT{0, 44, 184, 60} : RECT{16, 44, 200, 60};
        bool squared = false;
        for (const StepOp& op : OfKind(ops, StepOpKind::SquareFill))
            squared = squared || EqualRect(&op.rect, &lowerHalf);
        EXPECT_EQ(c.squared, squared);
    }
}

TEST(StepProgressLayout, ACaptionTooWideForItsSpaceTakesTwoLines)
{
    StepProgressKeys k = Keys(2, 1);
    k.stepCaption[0] = std::wstring(20, L'W');  // 180 pixels in the 174 available
    std::vector<StepOp> ops = Layout(k, Frame());
    const StepOp* caption = TextOp(ops, k.stepCaption[0]);
    ASSERT_TRUE(caption);
    ExpectRect(caption->rect, 26, 38, 200, 74);  // 20 taller; two 16-pixel lines centred in 40
    ExpectRect(OfKind(ops, StepOpKind::RoundFill)[0].rect, 16, 28, 200, 80);
    EXPECT_EQ(TextOp(ops, L"Step 2")->rect.top, 74 + 12 + 3);
}

TEST(StepProgressLayout, ALargeFontGrowsTheRectangleWithoutDoubling)
{
    RECT r{0, 0, 100, 20};
    EXPECT_EQ(FitStepText(r, 100, SIZE{50, 24}), 24);
    ExpectRect(r, 0, 8, 100, 40);
    RECT fits{0, 0, 100, 20};
    EXPECT_EQ(FitStepText(fits, 100, SIZE{100, 20}), 20);
    ExpectRect(fits, 0, 0, 100, 20);
}

TEST(StepProgressLayout, TextsStopAtAFrameOnlyInLeftToRightLayout)
{
    StepProgressFrame ltr = Frame();
    ltr.hasFrameLimit = true;
    ltr.frameLimit = 150;
    std::vector<StepOp> ops = Layout(Keys(2, 1, L"A", L"X"), ltr);
    for (const StepOp& op : ops) {
        if (op.kind != StepOpKind::CheckMark) {
            EXPECT_LE(op.rect.right, 150) << testing::PrintToString(op.text);
        }
    }
    EXPECT_EQ(TextOp(ops, L"Step 2")->rect.right, 150);
    StepProgressFrame rtl = Frame(true);
    rtl.hasFrameLimit = true;
    rtl.frameLimit = 150;
    EXPECT_EQ(TextOp(Layout(Keys(2, 1), rtl), L"Step 1")->rect.right, 190);
}

TEST(StepProgressLayout, RightToLeftMirrorsTabItemsAndMarks)
{
    std::vector<StepOp> ops = Layout(Keys(1, 1, L"A,B", L"B"), Frame(true));
    ExpectRect(TextOp(ops, L"Step 1")->rect, 0, 9, 190, 26);
    ExpectRect(TextOp(ops, L"Caption 1")->rect, 0, 36, 174, 54);  // ends 10 before the fill extent 184
    std::vector<StepOp> round = OfKind(ops, StepOpKind::RoundFill);
    std::vector<StepOp> square = OfKind(ops, StepOpKind::SquareFill);
    ASSERT_EQ(round.size(), 2u);
    ExpectRect(round[0].rect, 0, 28, 184, 60);
    ExpectRect(square[0].rect, 0, 28, 164, 60);    // squares the left corners
    ExpectRect(square[1].rect, 0, 44, 184, 60);    // lower half across the width
    ExpectRect(TextOp(ops, L"A")->rect, 0, 65, 158, 82);  // rows 6 lower; text ends 26 before the extent
    std::vector<StepOp> marks = OfKind(ops, StepOpKind::CheckMark);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].rect.left, 184 - 21);
    EXPECT_EQ(marks[0].rect.top, 62 + 5);
}

}  // namespace

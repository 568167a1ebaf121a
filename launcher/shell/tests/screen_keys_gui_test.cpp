// What a launcher screen reads for the control kinds: the frame's keys and their defaults, the
// step progress's keys with their expansion, and the list values (the list view's TEXT and
// DEFAULT as normalised lists, quotes turned into blanks where a DEFAULT is compared).
#include <gtest/gtest.h>
#include "control_media.h"
#include "ctrl_table.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "test_support.h"

using namespace shelltest;

namespace {

const wchar_t kInit[] = LR"(INITIALIZE=INIT
[INIT]
LET=VARS
[VARS]
%STEPNO%=2
%FIRST%=Prepare
%CURRENT%=b
)";

const wchar_t kControls[] = L"STEPS,QUOTED,PLAIN,ITEMS,FRAME_KEYS,FRAME_DEFAULTS";

const wchar_t kSections[] = LR"([FRAME_KEYS]
CLASS=KELVOR_FRAME
AREA=400,10,599,109
FRAMECOLOR=255,0,0
FRAMESHADOW=00FF00
FRAMEWIDTH=6
FRAMESHADOWPOS=3
FRAMERGNWIDTH=30
FRAMERGNHEIGHT=10
[FRAME_DEFAULTS]
CLASS=KELVOR_FRAME
AREA=400,120,599,219
[STEPS]
CLASS=KELVOR_PROGRESS
AREA=10,10,200,300
FONTCOLOR=1,2,3
FONTGRAYCOLOR=0A0B0C
FONTSTEPCOLOR=4,5,6
FONTITEMCOLOR=7,8,9
STEP1TEXT=%FIRST%
STEP1CAPTION=First
STEP4CAPTION=Fourth
STEPITEM="a, b",c
STEP=%STEPNO%
ITEM=%CURRENT%
STEPNUM=3
[QUOTED]
CLASS=KELVOR_LISTBOX
AREA=220,10,380,80
TEXT=Say "hi",Three
DEFAULT=Three
[PLAIN]
CLASS=KELVOR_LISTBOX
AREA=220,100,380,170
TEXT=Say "hi",Three
[ITEMS]
CLASS=KELVOR_LISTVIEW
AREA=220,200,380,300
TEXT= "A" , B ,"C"
)";

class ScreenKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteOneScreenMedium(dir_.path(), OneScreenIni(kInit), OneScreen(L"Keys", kControls, kSections));
    }
    testsupport::TempDir dir_{L"kvkeys"};
};

controls::DispCtrlRecord* Record(HWND main, const wchar_t* section)
{
    SendMessageW(main, WM_NULL, 0, 0);
    controls::DispCtrlRecord* found = nullptr;
    shell::ForEachCtrl([&](controls::DispCtrlRecord& r) {
        if (!found && r.section == section)
            found = &r;
    });
    return found;
}

TEST_F(ScreenKeys, KindKeysAndListValuesAreReadAsTheScreenSays)
{
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Record(main, L"ITEMS") && Record(main, L"ITEMS")->window; }));

    const controls::FrameKeys& keys = Record(main, L"FRAME_KEYS")->frame;
    EXPECT_EQ(keys.color, RGB(255, 0, 0));
    EXPECT_EQ(keys.shadow, RGB(0, 255, 0));
    EXPECT_EQ(keys.width, 6);
    EXPECT_EQ(keys.shadowPos, 3);
    EXPECT_EQ(keys.regionWidth, 30);
    EXPECT_EQ(keys.regionHeight, 10);
    const controls::FrameKeys& defaults = Record(main, L"FRAME_DEFAULTS")->frame;
    EXPECT_EQ(defaults.color, static_cast<COLORREF>(0x551F2A));
    EXPECT_EQ(defaults.shadow, RGB(209, 209, 209));
    EXPECT_EQ(defaults.width, 4);
    EXPECT_EQ(defaults.shadowPos, 2);
    EXPECT_EQ(defaults.regionWidth, 20);
    EXPECT_EQ(defaults.regionHeight, 20);

    controls::DispCtrlRecord* steps = Record(main, L"STEPS");
    ASSERT_TRUE(steps->steps);
    const controls::StepProgressKeys& s = *steps->steps;
    EXPECT_EQ(s.fontColor, RGB(1, 2, 3));
    EXPECT_EQ(s.grayColor, RGB(10, 11, 12));
    EXPECT_EQ(s.stepColor, RGB(4, 5, 6));
    EXPECT_EQ(s.itemColor, RGB(7, 8, 9));
    EXPECT_EQ(s.stepText[0], L"Prepare") << "expanded";
    EXPECT_EQ(s.stepCaption[0], L"First");
    EXPECT_EQ(s.stepCaption[3], L"Fourth");
    EXPECT_EQ(s.stepText[1], L"");
    EXPECT_EQ(s.stepItems, L"a,b,c") << "quotes become blanks, fields trimmed and joined";
    EXPECT_EQ(s.stepItemCount, 3);
    EXPECT_EQ(s.step, 2);
    EXPECT_EQ(s.item, L"b");
    EXPECT_EQ(s.stepNum, 3);
    ASSERT_TRUE(steps->text) << "the step progress always has a text record";
    EXPECT_EQ(steps->text->fontSize, 12);

    controls::DispCtrlRecord* quoted = Record(main, L"QUOTED");
    EXPECT_EQ(quoted->text->text, L"Say  hi ,Three") << "with a DEFAULT the quotes count as blanks";
    EXPECT_EQ(quoted->listPos, 1);
    controls::DispCtrlRecord* plain = Record(main, L"PLAIN");
    EXPECT_EQ(plain->text->text, L"Say \"hi\",Three") << "without a DEFAULT the text stays as written";
    EXPECT_EQ(plain->listPos, 0);
    EXPECT_EQ(Record(main, L"ITEMS")->text->text, L"A,B,C") << "the list view's TEXT is a normalised list";
}

}  // namespace

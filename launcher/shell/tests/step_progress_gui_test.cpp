// The step-progress control drawn on a launcher screen for the first and the third of three
// steps: where the filled tab stands, which items carry the check mark.
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include "control_media.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "pixel_probe.h"
#include "shot.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

constexpr COLORREF kFill = RGB(0, 0, 200);      // FONTCOLOR: tab, item box, future steps
constexpr COLORREF kGray = RGB(128, 128, 128);  // FONTGRAYCOLOR
constexpr int kLeft = 10, kTop = 10;            // the control's AREA origin

std::wstring Ini(int step)
{
    return OneScreenIni(L"INITIALIZE=INIT\n", L"[INIT]\nLET=VARS\n[VARS]\n%STEPNO%=" + std::to_wstring(step) + L"\n");
}

const wchar_t kSections[] = LR"([STEPS]
CLASS=KELVOR_PROGRESS
AREA=10,10,259,409
FONTSIZE=12
FONTFACE=Arial
FONTCOLOR=0,0,200
FONTGRAYCOLOR=128,128,128
FONTSTEPCOLOR=200,0,0
FONTITEMCOLOR=255,255,255
STEP1TEXT=Prepare
STEP1CAPTION=Check
STEP2TEXT=Install
STEP2CAPTION=Copy
STEP3TEXT=Finish
STEP3CAPTION=Done
STEPITEM=Alpha,Beta,Gamma
ITEM=beta
STEP=%STEPNO%
STEPNUM=3
)";

// Pixels of the colour in a band of the control (control coordinates, full width).
int InBand(const Capture& shot, COLORREF colour, int top, int bottom)
{
    return shot.CountNear(RECT{kLeft, kTop + top, kLeft + 249, kTop + bottom}, colour, 12);
}

int MarkPixels(const Capture& shot, int rowTop)
{
    // The mark: 12 by 10, at x = 48 - 12 - 5, centred in its 20-pixel row.
    return shot.CountNear(RECT{kLeft + 31, kTop + rowTop + 5, kLeft + 43, kTop + rowTop + 15}, kCheckMark, 12);
}

void WriteMedium(const testsupport::TempDir& dir, int step)
{
    WriteOneScreenMedium(dir.path(), Ini(step), OneScreen(L"Steps", L"STEPS", kSections));
}

HWND ShownSteps(LauncherRun& run)
{
    HWND window = run.WaitForVisibleWindow(15000);
    if (!window)
        return nullptr;
    WaitForPixel(window, 700, 300, kBackground, 5000);
    testsupport::WaitUntil([&] { return Capture::ClientArea(window).CountNear(RECT{10, 10, 259, 409}, kFill, 12) > 500; },
                           5000);
    return window;
}

TEST(StepProgressGui, StepOneSitsOnTheTabWithItsItemsAndOneCheckMark)
{
    testsupport::TempDir dir(L"kvsteps");
    WriteMedium(dir, 1);
    LauncherRun run(dir.path());
    HWND window = ShownSteps(run);
    ASSERT_NE(window, nullptr);
    Capture shot = SettledPicture(window);
    SaveShot(shot, L"step_progress_1");
    // Step 1: caption slot 34-54, the tab from 28 to 60; items Alpha, Beta, Gamma from row 56.
    EXPECT_GT(InBand(shot, kFill, 30, 58), 3000) << "the tab under step 1's caption";
    EXPECT_GT(InBand(shot, kFill, 60, 120), 3000) << "the item box below it";
    EXPECT_GT(MarkPixels(shot, 56), 20) << "Alpha is done";
    EXPECT_EQ(MarkPixels(shot, 78), 0) << "Beta is the current item";
    EXPECT_EQ(MarkPixels(shot, 100), 0) << "Gamma is still to come";
    EXPECT_EQ(InBand(shot, kGray, 0, 400), 0) << "no step is finished";
}

TEST(StepProgressGui, StepThreeHasTheTabAndTheEarlierStepsAreGray)
{
    testsupport::TempDir dir(L"kvsteps");
    WriteMedium(dir, 3);
    LauncherRun run(dir.path());
    HWND window = ShownSteps(run);
    ASSERT_NE(window, nullptr);
    Capture shot = SettledPicture(window);
    SaveShot(shot, L"step_progress_3");
    // Steps 1 and 2 without items: captions end at 54 and 114; step 3's caption slot 154-174,
    // its tab from 148 to 180, its items from row 176.
    EXPECT_EQ(InBand(shot, kFill, 0, 140), 0) << "finished steps have no tab and are not in FONTCOLOR";
    EXPECT_GT(InBand(shot, kGray, 0, 120), 20) << "finished steps in FONTGRAYCOLOR";
    EXPECT_GT(InBand(shot, kFill, 150, 178), 3000) << "the tab under step 3's caption";
    EXPECT_GT(MarkPixels(shot, 176), 20);
    EXPECT_EQ(MarkPixels(shot, 198), 0);
}

// Step 1's tab without an item list below it: its lower outer corner (control coordinates 16-17,
// 56-59, outside the 16 by 16 rounding) is filled when an item is named and stays open otherwise.
TEST(StepProgressGui, ANamedItemSquaresTheTabsLowerCornerWithoutAList)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* item;
        bool filled;
    };
    for (const Case& c : {Case{L"step_progress_item_no_list", L"beta", true}, Case{L"step_progress_no_item", L"", false}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        std::wstring sections = kSections;
        sections.replace(sections.find(L"STEPITEM=Alpha,Beta,Gamma\n"), wcslen(L"STEPITEM=Alpha,Beta,Gamma\n"), L"");
        sections.replace(sections.find(L"ITEM=beta\n"), wcslen(L"ITEM=beta\n"), L"ITEM=" + std::wstring(c.item) + L"\n");
        testsupport::TempDir dir(L"kvsteps");
        WriteOneScreenMedium(dir.path(), Ini(1), OneScreen(L"Steps", L"STEPS", sections));
        LauncherRun run(dir.path());
        HWND window = ShownSteps(run);
        ASSERT_NE(window, nullptr);
        Capture shot = SettledPicture(window);
        SaveShot(shot, c.name);
        EXPECT_GT(InBand(shot, kFill, 30, 54), 3000) << "the tab is there";
        const int corner = shot.CountNear(RECT{kLeft + 16, kTop + 56, kLeft + 18, kTop + 60}, kFill, 12);
        if (c.filled) {
            EXPECT_EQ(corner, 8);
        } else {
            EXPECT_EQ(corner, 0);
        }
    }
}

}  // namespace

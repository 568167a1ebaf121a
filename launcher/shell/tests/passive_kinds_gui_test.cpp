// The passive kinds on a real launcher screen: a bitmap stretched and tiled, an icon file at its
// three sizes, a frame with its shadow (and one disabled), a background colour, and the background
// that a skin button inside a frame or a background colour stands on.
#include <gtest/gtest.h>
#include "control_media.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "pixel_probe.h"
#include "shot.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

// Sibling windows stack in creation order, the first on top: a frame or a colour is listed after
// the controls that stand on it.
const wchar_t kControls[] =
    L"STRETCHED,TILED,ICON_S,ICON_M,ICON_L,IN_FRAME,IN_BG,HOLE_FRAME,HOLE_BG,HOLE,FRAME,FRAME_OFF,BGCOLOR";

const wchar_t kSections[] = LR"([STRETCHED]
CLASS=KELVOR_BITMAP
AREA=10,10,109,59
FILE=%BITMAP%\STRIPES.BMP
[TILED]
CLASS=KELVOR_BITMAP
AREA=130,10,169,29
FILE=%BITMAP%\STRIPES.BMP
FILLTYPE=TILE
[ICON_S]
CLASS=KELVOR_ICON
AREA=200,10,260,70
FILE=%SRC%\res\icon\three.ico
[ICON_M]
CLASS=KELVOR_ICON
AREA=270,10,330,70
FILE=%SRC%\res\icon\three.ico
ICONSIZE=medium
[ICON_L]
CLASS=KELVOR_ICON
AREA=340,10,400,70
FILE=%SRC%\res\icon\three.ico
ICONSIZE=Large
[FRAME]
CLASS=KELVOR_FRAME
AREA=420,10,619,129
[FRAME_OFF]
CLASS=KELVOR_FRAME
AREA=640,10,779,129
ENABLE=FALSE
[BGCOLOR]
CLASS=KELVOR_BGCOLOR
AREA=10,150,209,249
BGWINDOW_COLOR=255,200,0
[IN_FRAME]
CLASS=KELVOR_BUTTON
AREA=440,40,559,72
TEXT=In frame
BUTTONCOLOR=TEST
BUTTONSIZE=T
TRANSPARENTCOLOR=FF00FF
[HOLE_FRAME]
CLASS=KELVOR_BITMAP
AREA=580,80,599,99
FILE=%BITMAP%\HOLE.BMP
TRANSPARENTCOLOR=FF00FF
[HOLE_BG]
CLASS=KELVOR_BITMAP
AREA=160,200,179,219
FILE=%BITMAP%\HOLE.BMP
TRANSPARENTCOLOR=FF00FF
[HOLE]
CLASS=KELVOR_BITMAP
AREA=300,200,319,219
FILE=%BITMAP%\HOLE.BMP
TRANSPARENTCOLOR=FF00FF
[IN_BG]
CLASS=KELVOR_BUTTON
AREA=20,160,139,192
TEXT=In colour
BUTTONCOLOR=TEST
BUTTONSIZE=T
TRANSPARENTCOLOR=FF00FF
)";

constexpr COLORREF kFrameLine = RGB(42, 31, 85);
constexpr COLORREF kFrameShadow = RGB(209, 209, 209);
constexpr COLORREF kOrange = RGB(255, 200, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class PassiveKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteOneScreenMedium(dir_.path(), OneScreenIni(), OneScreen(L"Passive kinds", kControls, kSections));
    }
    testsupport::TempDir dir_{L"kvpassive"};
};

TEST_F(PassiveKinds, EachKindDrawsWhatItsKeysSay)
{
    LauncherRun run(dir_.path());
    HWND window = run.WaitForVisibleWindow(15000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPixel(window, 700, 300, kBackground, 5000));
    ASSERT_TRUE(WaitForPixel(window, 100, 200, kOrange, 5000));
    ASSERT_TRUE(WaitForPixel(window, 460, 56, kButtonOff, 5000));
    Capture shot = SettledPicture(window);
    SaveShot(shot, L"passive_kinds");

    // Stretched: ten columns over a hundred, both far corners included.
    EXPECT_EQ(shot.At(10, 10), kStripeLeft);
    EXPECT_EQ(shot.At(55, 35), kStripeLeft);
    EXPECT_EQ(shot.At(65, 35), kStripeRight);
    EXPECT_EQ(shot.At(109, 59), kStripeRight) << "the far corner pixel belongs to the picture";
    EXPECT_EQ(shot.At(110, 60), kBackground);
    // Tiled: the stripes repeat every ten pixels from the top-left, in both rows of tiles.
    for (int x : {130, 140, 150, 160})
        EXPECT_EQ(shot.At(x, 12), kStripeLeft) << x;
    for (int x : {135, 145, 155, 165})
        EXPECT_EQ(shot.At(x, 25), kStripeRight) << x;

    // Icons: the image of the size the key asks for, at that size.
    struct IconCase {
        int left;
        COLORREF colour;
        int size;
    };
    for (const IconCase& c : {IconCase{200, kIcon16, 16}, IconCase{270, kIcon32, 32}, IconCase{340, kIcon48, 48}}) {
        RECT bounds = BoundsOf(shot, c.colour, 8);
        EXPECT_EQ(bounds.left, c.left) << c.size;
        EXPECT_EQ(bounds.top, 10) << c.size;
        EXPECT_EQ(bounds.right - bounds.left, c.size);
        EXPECT_EQ(bounds.bottom - bounds.top, c.size);
    }

    // Frame: the rounded corner is cut away, the frame line outside, the shadow just inside it,
    // white within; the button inside the frame stands on white.
    EXPECT_EQ(shot.At(420, 10), kBackground) << "outside the rounded region";
    EXPECT_GT(shot.CountNear(RECT{420, 60, 424, 80}, kFrameLine, 10), 20);
    EXPECT_GT(shot.CountNear(RECT{424, 60, 426, 80}, kFrameShadow, 10), 10);
    EXPECT_EQ(shot.At(520, 110), kWhite);
    EXPECT_EQ(shot.At(460, 56), kButtonOff) << "a control listed before the frame stands on it";
    // A disabled frame: white with a sunken edge, no region, no lines.
    EXPECT_NE(shot.At(640, 10), kBackground);
    EXPECT_EQ(shot.At(700, 70), kWhite);
    EXPECT_EQ(shot.CountNear(RECT{640, 10, 780, 130}, kFrameLine, 10), 0);

    EXPECT_EQ(shot.At(100, 230), kOrange);
    EXPECT_EQ(shot.At(30, 170), kButtonOff);

    // What shows through a transparent bitmap: white inside a frame, the colour inside a
    // background colour, the screen's picture elsewhere.
    struct Hole {
        int left, top;
        COLORREF through;
    };
    for (const Hole& h : {Hole{580, 80, kWhite}, Hole{160, 200, kOrange}, Hole{300, 200, kBackground}}) {
        EXPECT_EQ(shot.At(h.left + 2, h.top + 2), kHoleRim) << h.left;
        EXPECT_EQ(shot.At(h.left + 10, h.top + 10), h.through) << h.left;
    }
}

}  // namespace

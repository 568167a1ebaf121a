// Prints the median time of one screen rebuild (WM_SCRIPT_SCREEN, then every window painted on the
// launcher's thread) of a screen with all fifteen control kinds and the windows it makes, beside a
// peer installer's switch to a page of 23 windows under Wine (the reference, measured with Wine's
// server and the program pinned to one processor, as scripts/bench runs this) and the median time
// of reloading one bitmap from its file and drawing it over a bare window of the launcher's size.
#include <windows.h>
#include <cstdio>
#include <string>
#include "bench_support.h"
#include "control_media.h"
#include "screen_rebuild.h"
#include "test_support.h"

namespace {

constexpr int kRebuilds = 30;
// A peer installer under Wine switches to a page of this many windows in about this many ms.
constexpr int kPeerWindows = 23;
constexpr double kPeerMs = 18.0;

const wchar_t kInit[] = LR"([INIT]
LET=VARS
[VARS]
%InstallFlow%=Choice
%A.TEXT%=Printer driver
%A.CANSELECT%=1
%A.SELECT%=1
%A.SIZE%=120
%B.TEXT%=Scanner driver
%B.CANSELECT%=1
%B.SIZE%=40
%C.TEXT%=Manual
%C.SIZE%=3
)";

const wchar_t kScreen[] = LR"([SCREEN]
CAPTION=Every kind
BACKGROUND=BACK
PAIN=LEFT,RIGHT
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[LEFT]
AREA=0,0,259,529
CONTROL=STEPS,ANIM,ICON
[STEPS]
CLASS=KELVOR_PROGRESS
AREA=10,10,249,299
FONTCOLOR=0,0,200
FONTGRAYCOLOR=128,128,128
STEP1TEXT=Prepare
STEP1CAPTION=Check
STEP2TEXT=Install
STEP2CAPTION=Copy
STEPITEM=Driver,Scanner,Manual
ITEM=Scanner
STEP=2
STEPNUM=2
[ANIM]
CLASS=KELVOR_ANIMETION
AREA=10,320,39,349
FILE=%SRC%\res\anime\anime.ini
[ICON]
CLASS=KELVOR_ICON
AREA=60,320,110,370
FILE=%SRC%\res\icon\three.ico
ICONSIZE=L
[RIGHT]
AREA=260,0,789,529
CONTROL=FRAME,COLOUR,TITLE,PICTURE,LICENCE,ACCEPT,ITEMS,FOLDER,KINDS,BACK_BTN,NEXT_BTN,OPTION1,OPTION2,PUSH
[FRAME]
CLASS=KELVOR_FRAME
AREA=0,0,519,519
[COLOUR]
CLASS=KELVOR_BGCOLOR
AREA=10,10,509,49
BGWINDOW_COLOR=230,240,255
[TITLE]
CLASS=KELVOR_TEXT
AREA=20,15,400,45
TEXT=Everything on one screen
FONTSIZE=14
TEXTCOLOR=0,0,0
[PICTURE]
CLASS=KELVOR_BITMAP
AREA=420,12,499,47
FILE=%BITMAP%\STRIPES.BMP
FILLTYPE=TILE
[LICENCE]
CLASS=KELVOR_RICHTEXT
AREA=20,60,499,159
FILE=%SRC%\licence.txt
FONTFACE=Arial
[ACCEPT]
CLASS=KELVOR_CHECKBOX
AREA=20,170,300,194
TEXT=I accept
[ITEMS]
CLASS=KELVOR_LISTVIEW
AREA=20,200,499,299
TEXT=A,B,C
FONTFACE=Arial
[FOLDER]
CLASS=KELVOR_STANDARDEDITBOX
AREA=20,310,399,335
TEXT=C:\Program Files\Demo
[KINDS]
CLASS=KELVOR_LISTBOX
AREA=20,345,199,414
TEXT=Full,Custom,Minimal
DEFAULT=Custom
[OPTION1]
CLASS=KELVOR_RADIOBUTTON
AREA=220,345,400,369
TEXT=Standard
FLAG=TRUE
[OPTION2]
CLASS=KELVOR_RADIOBUTTON
AREA=220,380,400,404
TEXT=Advanced
[PUSH]
CLASS=KELVOR_STANDARDBUTTON
AREA=410,310,499,335
TEXT=Browse
[BACK_BTN]
CLASS=KELVOR_BUTTON
AREA=250,470,369,502
TEXT=Back
BUTTONCOLOR=TEST
BUTTONSIZE=T
[NEXT_BTN]
CLASS=KELVOR_BUTTON
AREA=380,470,499,502
TEXT=Next
BUTTONCOLOR=TEST
BUTTONSIZE=T
DEFAULTBTN=1
)";

}  // namespace

int main()
{
    testsupport::TempDir dir(L"kvbenchctl");
    shelltest::WriteControlMedia(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni(L"INITIALIZE=INIT\n", kInit));
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), kScreen);
    const char licence[] = "Licence terms of the demo medium.\r\nSecond line.\r\n";
    testsupport::WriteBytes(dir.file(L"licence.txt"), licence, sizeof(licence) - 1);
    double floor = benchsupport::BareBitmapReloadAndDraw(dir.path() + L"\\res\\bitmap\\BG.BMP", kRebuilds);
    benchsupport::RebuildTimes rebuild = benchsupport::LauncherRebuilds(dir.path(), POINT{700, 520}, kRebuilds);
    if (rebuild.windows <= 0) {
        printf("the launcher showed no window\n");
        return 1;
    }
    // Compared by the time a window, so the comparison holds should this screen gain or lose one.
    const double ours = rebuild.total / rebuild.windows, peer = kPeerMs / kPeerWindows;
    printf("rebuild of a screen with every control kind, %d windows (median of %d): %.2f ms (build %.2f, paint "
           "%.2f), %.3f ms a window\n",
           rebuild.windows, kRebuilds, rebuild.total, rebuild.build, rebuild.paint, ours);
    printf("  reference: a peer installer switches to a %d-window page in %.0f ms, %.3f ms a window; ours / "
           "peer %.2f\n",
           kPeerWindows, kPeerMs, peer, ours / peer);
    printf("  floor: bare bitmap reload and draw %.2f ms\n", floor);
    return 0;
}

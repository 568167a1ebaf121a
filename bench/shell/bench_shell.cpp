// Prints: process start to first screen drawn, launcher against a bare bitmap window; and one
// screen rebuild (WM_SCRIPT_SCREEN, then every window painted) against reloading and drawing one
// bitmap in a bare window.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "bench_support.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "screen_rebuild.h"
#include "main_window_ids.h"
#include "test_process.h"
#include "test_support.h"

using namespace shelltest;
using benchsupport::Median;
using benchsupport::NowMs;

namespace {

constexpr int kStarts = 5;
constexpr int kRebuilds = 20;

const wchar_t kScreen[] = LR"([SCREEN]
CAPTION=Bench
BACKGROUND=BACK
PAIN=PANE_A,PANE_B
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[PANE_A]
AREA=0,0,789,199
CONTROL=TXT,B1,B2,CHK
[TXT]
CLASS=KELVOR_TEXT
AREA=10,10,500,40
TEXT=Benchmark screen with a few controls
[B1]
CLASS=KELVOR_BUTTON
AREA=10,60,130,92
TEXT=One
BUTTONCOLOR=TEST
BUTTONSIZE=T
[B2]
CLASS=KELVOR_BUTTON
AREA=150,60,270,92
TEXT=Two
BUTTONCOLOR=TEST
BUTTONSIZE=T
[CHK]
CLASS=KELVOR_CHECKBOX
AREA=300,60,500,84
TEXT=Check
[PANE_B]
AREA=0,200,789,399
CONTROL=R1,R2
[R1]
CLASS=KELVOR_RADIOBUTTON
AREA=10,10,200,34
TEXT=One
FLAG=TRUE
[R2]
CLASS=KELVOR_RADIOBUTTON
AREA=10,50,200,74
TEXT=Two
)";

// Reads the colour from the screen and not from the window's own DC, so the result is what is
// really displayed there, whichever window drew it. The point is given in client coordinates.
COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// Milliseconds from CreateProcess until a visible window of the class shows the background colour.
double StartToFirstDraw(const std::wstring& exe, const std::wstring& argument, const wchar_t* windowClass)
{
    testsupport::TestProcess process;  // ended when it outlives the measurement
    double start = NowMs();
    if (!process.Start(exe, argument))
        return -1;
    // Stays -1 when 30 seconds pass without a match, the same value as for a process that did not
    // start.
    double elapsed = -1;
    HWND window = nullptr;
    while (NowMs() - start < 30000) {
        window = FindWindowW(windowClass, nullptr);
        // Visible is not enough, as a window can be shown before it is painted. The point 700,300
        // lies in PANE_B, whose controls end at x 200, so only the background appears there.
        if (window && IsWindowVisible(window) && ScreenPixel(window, 700, 300) == kBackground) {
            elapsed = NowMs() - start;
            break;
        }
        // The pause leaves the processor to the measured process and limits how finely the time is
        // resolved to about the length of one sleep.
        Sleep(2);
    }
    // FindWindowW looks by class alone, so this window has to be gone before the next start, or
    // that start would find it at once.
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    process.WaitForExit(10000);
    return elapsed;
}

}  // namespace

int main()
{
    testsupport::TempDir dir(L"kvbench");
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), kScreen);
    std::wstring bitmap = dir.path() + L"\\res\\bitmap\\BG.BMP";
    std::wstring bin = testsupport::ProgramDir();
    std::wstring kelvor = testsupport::JoinPath(bin, L"Kelvor.exe");
    std::wstring bare = testsupport::JoinPath(bin, L"bare_window_floor.exe");

    std::vector<double> launcherStart, bareStart;
    // The two programs take turns, so a change in the machine's load during the run falls on both.
    for (int i = 0; i < kStarts; ++i) {
        // The folder is quoted because it may contain spaces. The bare window gets its path
        // unquoted, since it hands its whole command line to LoadImageW as the file name.
        launcherStart.push_back(StartToFirstDraw(kelvor, L"\"" + dir.path() + L"\"", shell::kMainClassName));
        bareStart.push_back(StartToFirstDraw(bare, bitmap, L"BenchBareWindow"));
    }
    double ls = Median(launcherStart), bs = Median(bareStart);
    printf("start to first screen drawn (median of %d): Kelvor %.1f ms, bare bitmap window %.1f ms, ratio %.2f\n",
           kStarts, ls, bs, bs > 0 ? ls / bs : 0.0);
    double floor = benchsupport::BareBitmapReloadAndDraw(bitmap, kRebuilds);
    // The probe is the same clear spot of background; the rebuilds start once it shows the
    // background colour or the wait for it has run out.
    benchsupport::RebuildTimes rebuild = benchsupport::LauncherRebuilds(dir.path(), POINT{700, 300}, kRebuilds);
    // Each of the three figures is a median of its own series, so the total need not equal build
    // plus paint.
    printf("one screen rebuild (median of %d): %.2f ms (WM_SCRIPT_SCREEN %.2f, paint %.2f), bare bitmap reload and "
           "draw %.2f ms, ratio %.2f\n",
           kRebuilds, rebuild.total, rebuild.build, rebuild.paint, floor, floor > 0 ? rebuild.total / floor : 0.0);
    return 0;
}

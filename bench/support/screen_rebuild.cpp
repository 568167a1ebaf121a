// The screen request is sent from the benchmark's thread, as the engine thread sends it; the
// painting that follows runs on the launcher's own thread, where its message loop would do it. A
// RedrawWindow from the benchmark's thread would send every WM_PAINT across threads, a cost the
// launcher never pays and the floor does not carry either.
#include "screen_rebuild.h"
#include <vector>
#include "bench_support.h"
#include "engine_protocol.h"
#include "launcher_driver.h"
#include "medium_fixture.h"

namespace benchsupport {
namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int DescendantWindows(HWND main)
{
    int count = 0;
    EnumChildWindows(main, CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

RebuildTimes MeasureRebuilds(HWND main, const std::wstring& screenFile, int repeats)
{
    std::wstring list = script_msg::BuildStringList({screenFile});
    std::vector<double> totals, builds, paints;
    for (int i = 0; i < repeats; ++i) {
        double start = NowMs();
        SendMessageW(main, WM_SCRIPT_SCREEN, reinterpret_cast<WPARAM>(list.c_str()), 0);
        double built = NowMs();
        double paint = -1;
        shelltest::OnInterfaceThread(main, [&] {
            double t = NowMs();
            RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            paint = NowMs() - t;
        });
        builds.push_back(built - start);
        paints.push_back(paint);
        totals.push_back(built - start + paint);
    }
    return {Median(totals), Median(builds), Median(paints), DescendantWindows(main)};
}

}  // namespace

RebuildTimes LauncherRebuilds(const std::wstring& medium, POINT probe, int repeats)
{
    shelltest::LauncherRun run(medium);
    HWND main = run.WaitForVisibleWindow(20000);
    if (!main)
        return {};
    shelltest::WaitForPixel(main, probe.x, probe.y, shelltest::kBackground, 5000);
    RebuildTimes times = MeasureRebuilds(main, medium + L"\\screen.ini", repeats);
    PostMessageW(main, WM_CLOSE, 0, 0);
    run.WaitForExit(10000);
    return times;
}

}  // namespace benchsupport

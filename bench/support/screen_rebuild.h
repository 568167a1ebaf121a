// One screen rebuild of the launcher, timed the way the launcher lives it.
#pragma once
#include <windows.h>
#include <string>

namespace benchsupport {

struct RebuildTimes {
    double total = -1;
    double build = -1;  // WM_SCRIPT_SCREEN: the old screen freed, the new one built
    double paint = -1;  // then every window of the new screen painted
    int windows = 0;    // the windows of the screen: every window below the main window
};

// Starts the launcher on the medium, waits until its first screen shows the test background at
// the probe point, then gives the medians of rebuilding the medium's "screen.ini" the given number
// of times; all -1 when the launcher shows no window.
RebuildTimes LauncherRebuilds(const std::wstring& medium, POINT probe, int repeats);

}  // namespace benchsupport

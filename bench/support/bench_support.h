// What the benchmarks share: a millisecond clock, the median of a series, and the floor they are
// measured against, one bitmap reloaded from its file and drawn over a bare window.
#pragma once
#include <string>
#include <vector>

namespace benchsupport {

double NowMs();
double Median(std::vector<double> values);
// Median milliseconds of reloading the bitmap file and stretching it over a bare window of the
// launcher's size, repeated the given number of times.
double BareBitmapReloadAndDraw(const std::wstring& bitmapPath, int repeats);

}  // namespace benchsupport

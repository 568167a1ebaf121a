// Installation media for the control kinds on launcher screens: the shell's test skins plus the files
// the kinds read (a striped bitmap, icons of three sizes, animation frames, the check mark, the
// list view's check-box icons, licence texts), every pixel colour known to the test.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace shelltest {

constexpr COLORREF kStripeLeft = RGB(250, 0, 0);     // columns 0-4 of STRIPES.BMP (10 by 10)
constexpr COLORREF kStripeRight = RGB(0, 0, 250);    // columns 5-9
constexpr COLORREF kIcon16 = RGB(220, 30, 30);
constexpr COLORREF kIcon32 = RGB(30, 200, 30);
constexpr COLORREF kIcon48 = RGB(30, 30, 220);
constexpr COLORREF kFrames[3] = {RGB(255, 60, 60), RGB(60, 255, 60), RGB(60, 60, 255)};  // 30 by 30 each
constexpr COLORREF kCheckMark = RGB(0, 160, 0);       // Check.bmp: 12 by 10, magenta around a 6 by 6 mark
constexpr COLORREF kCheckboxOn = RGB(0, 120, 0);
constexpr COLORREF kCheckboxOff = RGB(200, 200, 200);
constexpr COLORREF kHoleRim = RGB(10, 10, 10);        // HOLE.BMP: 20 by 20, a magenta 10 by 10 centre

// An icon file holding one square image per (size, colour), all opaque.
bool WriteIcon(const std::wstring& path, const std::vector<std::pair<int, COLORREF>>& images);

// Writes the shell's test skins and the files above into the medium folder:
// res\bitmap\STRIPES.BMP, res\bitmap\HOLE.BMP, res\bitmap\Check.bmp, res\bitmap\checkbox_off.ico, checkbox_on.ico,
// res\icon\three.ico (16, 32 and 48 pixels), res\anime\anime.ini with f1.bmp, f2.bmp, f3.bmp
// (section FRAMES, INTERVAL 200, one comment line).
void WriteControlMedia(const std::wstring& medium);

// The launcher INI of one screen (%SRC%\screen.ini), as every test medium writes it.
using testsupport::OneScreenIni;
// A screen file on the test background with one pane over the whole window whose CONTROL list is
// controls; sections holds the controls' sections.
std::wstring OneScreen(const std::wstring& caption, const std::wstring& controls, const std::wstring& sections);
// The control media, the launcher INI and the screen file of a medium folder.
void WriteOneScreenMedium(const std::wstring& medium, const std::wstring& ini, const std::wstring& screen);

}  // namespace shelltest

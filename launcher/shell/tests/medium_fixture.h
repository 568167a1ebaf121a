// Small installation media for the shell's tests: flat-colour skins (files through test_support.h).
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shelltest {

// Flat colours of the test skins: the centre piece of a button in each state, the background.
constexpr COLORREF kBackground = RGB(200, 220, 240);
constexpr COLORREF kButtonOff = RGB(40, 90, 170);
constexpr COLORREF kButtonOn = RGB(20, 50, 110);
constexpr COLORREF kButtonDisabled = RGB(150, 150, 150);
constexpr COLORREF kButtonHover = RGB(70, 140, 230);

// Writes res\bitmap with the button pieces (L/R 8x32, M 104x32, colour TEST, size T), check box
// and radio images and BG.BMP into the medium folder.
void WriteSkins(const std::wstring& medium);

// A screen file on BG.BMP: the caption, the PAIN list and the sections of the panes and controls.
std::wstring SkinScreen(const std::wstring& caption, const std::wstring& panes, const std::wstring& sections);

// A screen file of the test skins: the caption, BG.BMP as background and one row of buttons (section
// name, event), each 120 pixels wide, from x 10 every 140 pixels at y 60.
std::wstring ButtonScreen(const std::wstring& caption,
                          const std::vector<std::pair<std::wstring, std::wstring>>& buttons);

// A screen file of the test skins: the caption, BG.BMP as background and one pane with one text
// control showing the caption.
std::wstring TextScreen(const std::wstring& caption);

}  // namespace shelltest

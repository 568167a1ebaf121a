// The launcher's main window: the one place where the engine changes the interface.
#pragma once
#include <windows.h>

namespace shell {

constexpr UINT SCR_TO_VIEW_ANIMETION_CTRL = 0x8BB8;
constexpr UINT WM_VIEW_ARMDEVICEARRIVAL = 0x8BB9;
constexpr UINT WM_VIEW_IMESTATE = 0x8BCC;
constexpr UINT WM_VIEW_SHUTDOWNREFUSED = 0x8BFE;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void BringWindowToFront(HWND window, bool front);
void LoadMessageCharset();

}  // namespace shell

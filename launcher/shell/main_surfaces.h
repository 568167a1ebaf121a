// The main window and what it paints with: its size and region, its window DC, the back buffer it
// paints from on WM_PAINT with the palette it paints through, and the hand cursor of its controls.
#pragma once
#include <windows.h>

#include "disp_ctrl_record.h"

namespace shell {

constexpr int kMainWidth = 790;
constexpr int kMainClientHeight = 530;

// No window and no surfaces; the height is the caption's and the client's.
void ResetMainSurfaces();

HWND MainWindow();
void SetMainWindow(HWND window);
int MainWidth();
int MainHeight();

// The window's region, its window DC, a white back buffer that is not shown yet, and the cursor.
void CreateMainSurfaces(HWND window);
// The halftone palette of the back buffer (none without one).
void CreateMainPalette();
void FreeMainPalette();
// The cursor, the region (the window's own since SetWindowRgn), the back buffer and the window DC.
void ReleaseMainSurfaces();

HDC MainWindowDC();
HDC BackBufferDC();
HCURSOR HandCursor();

// The screen's background into the back buffer (white, then its bitmap when that was loaded);
// from then on the window shows the back buffer.
void PaintScreenBackground(const controls::DispCtrlRecord& background, bool loaded);
// Until the next background is painted the window shows nothing.
void HideBackBuffer();

// WM_PAINT: the back buffer through the palette, once a background is in it.
void PaintMainWindow(HWND window);
// WM_QUERYNEWPALETTE and WM_PALETTECHANGED: the palette realized in the window DC.
LRESULT OnPaletteMessage(HWND window, UINT message, WPARAM wParam);

}  // namespace shell

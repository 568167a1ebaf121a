// The back buffer holds the whole picture of the window: the background is painted into it when a
// screen is built, and WM_PAINT copies it, so the window never shows a half-drawn screen.
#include "main_surfaces.h"

#include "bitmap_ctrl.h"
#include "gdi_objects.h"

namespace shell {

using namespace controls;
namespace {

// Keeps the main window's drawing state in one record that the functions here reach through
// Surfaces(). CreateMainSurfaces takes the window DC and makes the back buffer from it,
// PaintScreenBackground draws into that buffer and raises backShown, and PaintMainWindow copies
// the buffer while the flag is up. CreateMainPalette needs the buffer's DC, so it has an effect
// only after CreateMainSurfaces.
struct MainSurfaces {
    HWND window = nullptr;
    int width = kMainWidth;
    int height = kMainClientHeight;
    HRGN region = nullptr;  // the window's own once set
    OwnedWindowDC windowDC;
    BackBuffer back;
    bool backShown = false;
    GdiObject<HPALETTE> palette;
    HCURSOR handCursor = nullptr;
};

MainSurfaces& Surfaces()
{
    static MainSurfaces surfaces;
    return surfaces;
}

void FillWhite(HDC dc, HBRUSH brush)
{
    RECT all{0, 0, Surfaces().width, Surfaces().height};
    FillRect(dc, &all, brush);
}

}  // namespace

void ResetMainSurfaces()
{
    MainSurfaces& s = Surfaces();
    s.window = nullptr;
    s.width = kMainWidth;
    // With a caption of 23 pixels this gives 553. The record's default of 530 leaves the caption
    // out, so this must run before CreateMainSurfaces takes the size.
    s.height = GetSystemMetrics(SM_CYCAPTION) + kMainClientHeight;
    s.region = nullptr;
    s.back.Reset();
    s.windowDC.Reset();
    s.backShown = false;
    s.palette.reset();
    s.handCursor = nullptr;
}

HWND MainWindow()
{
    return Surfaces().window;
}

void SetMainWindow(HWND window)
{
    Surfaces().window = window;
}

int MainWidth()
{
    return Surfaces().width;
}

int MainHeight()
{
    return Surfaces().height;
}

void CreateMainSurfaces(HWND window)
{
    MainSurfaces& s = Surfaces();
    s.region = CreateRoundRectRgn(0, 0, s.width, s.height, 0, 0);
    SetWindowRgn(window, s.region, TRUE);
    s.back.Create(s.windowDC.Acquire(window), s.width, s.height);
    FillWhite(s.back.dc(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The buffer is white but holds no screen yet; WM_PAINT copies nothing until
    // PaintScreenBackground raises the flag.
    s.backShown = false;
    s.handCursor = LoadCursorW(nullptr, IDC_HAND);
}

void CreateMainPalette()
{
    MainSurfaces& s = Surfaces();
    if (s.back.dc())
        s.palette.reset(CreateHalftonePalette(s.back.dc()));
}

void FreeMainPalette()
{
    Surfaces().palette.reset();
}

void ReleaseMainSurfaces()
{
    MainSurfaces& s = Surfaces();
    if (s.handCursor)
        DestroyCursor(s.handCursor);
    s.handCursor = nullptr;
    s.region = nullptr;
    s.back.Reset();
    s.windowDC.Reset();
}

HDC MainWindowDC()
{
    return Surfaces().windowDC.get();
}

HDC BackBufferDC()
{
    return Surfaces().back.dc();
}

HCURSOR HandCursor()
{
    return Surfaces().handCursor;
}

void PaintScreenBackground(const DispCtrlRecord& background, bool loaded)
{
    MainSurfaces& s = Surfaces();
    if (!s.back.dc())
        return;
    GdiObject<HBRUSH> white(CreateSolidBrush(RGB(255, 255, 255)));
    FillWhite(s.back.dc(), white.get());
    if (loaded)
        DrawBitmapImage(background, s.back.dc());
    s.backShown = true;
}

void HideBackBuffer()
{
    Surfaces().backShown = false;
}

void PaintMainWindow(HWND window)
{
    MainSurfaces& s = Surfaces();
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is copied: they validate the window, and
    // without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &ps);
    if (s.backShown && s.back.dc()) {
        // The palette is realized before the copy so that the colors map through it, and the old
        // one is selected back before EndPaint gives up the DC.
        HPALETTE old = s.palette ? SelectPalette(dc, s.palette.get(), FALSE) : nullptr;
        if (s.palette)
            RealizePalette(dc);
        BitBlt(dc, 0, 0, s.width, s.height, s.back.dc(), 0, 0, SRCCOPY);
        if (old)
            SelectPalette(dc, old, FALSE);
    }
    EndPaint(window, &ps);
}

LRESULT OnPaletteMessage(HWND window, UINT message, WPARAM wParam)
{
    MainSurfaces& s = Surfaces();
    if (message == WM_QUERYNEWPALETTE) {
        if (!s.palette || !s.windowDC.get())
            return 0;
        SelectPalette(s.windowDC.get(), s.palette.get(), FALSE);
        RealizePalette(s.windowDC.get());
        return 1;
    }
    // WM_PALETTECHANGED names in wParam the window that caused it. Answering its own change would
    // make the window realize again and again.
    if (reinterpret_cast<HWND>(wParam) != window && s.palette && s.windowDC.get()) {
        SelectPalette(s.windowDC.get(), s.palette.get(), FALSE);
        RealizePalette(s.windowDC.get());
    }
    return 0;
}

}  // namespace shell

// A stretched bitmap is composed once into the back buffer at creation (background, transparent
// image, stretch) and copied at each paint; a tiled one is drawn straight onto the paint DC.
#include "bitmap_ctrl.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "debug_log.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "kind_window.h"

namespace controls {
namespace {

// Shows one picture from the shared image table, stretched or tiled as the record's stretch flag
// says. Creation registers the file with the table and destruction gives it back; in between,
// drawing looks the handles up by file name and deletes none of them. Draw composes a stretched
// picture into the back buffer, so the buffer and the registered image must both exist first, and
// WM_PAINT then only copies it. A tiled picture is looked up and drawn again at each WM_PAINT.
struct Image {
    HBITMAP bitmap = nullptr;
    HBITMAP mask = nullptr;
    SIZE size{};
};

Image LookUp(const DispCtrlRecord& r)
{
    Image image;
    CImageRCCtrl* images = Host().Images();
    if (images && images->GetTergetBmpDC(r.file.c_str(), &image.bitmap, &image.mask))
        image.size = BitmapSize(image.bitmap);
    return image;
}

// The right and bottom edges belong to the rectangle: left 0 and right 99 give a width of 100.
int Width(const DispCtrlRecord& r) { return r.paint.right - r.paint.left + 1; }
int Height(const DispCtrlRecord& r) { return r.paint.bottom - r.paint.top + 1; }

// The image at its own size on the control's background in a work bitmap, then stretched.
void DrawStretched(const DispCtrlRecord& r, HDC dc, const Image& image)
{
    MemoryDC work(dc);
    // Made from dc, not from work: a new memory DC holds a one-pixel monochrome bitmap, and a
    // canvas compatible with it would lose the colours.
    GdiObject<HBITMAP> canvas(CreateCompatibleBitmap(dc, image.size.cx, image.size.cy));
    if (!work || !canvas)
        return;
    SelectedObject selected(work.get(), canvas.get());
    // The background goes in first so that it shows through the transparent pixels; it is then
    // stretched along with the image.
    Host().PaintBackground(r, work.get());
    if (!DrawTransparentBitmap(work.get(), r.client.left, r.client.top, image.bitmap, image.mask, r.transparent,
                               r.rtl))
        KVDebugLog(L"CBitmapDispCtrl DrawTransparentBitmap error");
    if (!StretchBlt(dc, r.paint.left, r.paint.top, Width(r), Height(r), work.get(), r.client.left, r.client.top,
                    image.size.cx, image.size.cy, SRCCOPY))
        KVDebugLog(L"StretchBlt error");
}

void FillDraw(const DispCtrlRecord& r, HDC dc, const Image& image)
{
    // LookUp leaves the size at 0 x 0 when the table has no such image; without this return, x and
    // y would not advance and the loop would not end.
    if (image.size.cx <= 0 || image.size.cy <= 0)
        return;
    int x = r.paint.left, y = r.paint.top;
    while (y < r.client.bottom + 1) {
        if (!DrawTransparentBitmap(dc, x, y, image.bitmap, image.mask, r.transparent, r.rtl))
            KVDebugLog(L"CBitmapDispCtrl FillDraw  error");
        x += image.size.cx;
        // With 40-pixel tiles from x = 0 and a client right of 99, tiles start at 0, 40 and 80;
        // 120 passes the limit of 100 and ends the row.
        if (x >= r.client.right + 1) {
            x = 0;
            y += image.size.cy;
        }
    }
}

void Draw(DispCtrlRecord& r)
{
    if (r.stretch && r.back.dc())
        DrawBitmapImage(r, r.back.dc());
}

LRESULT CALLBACK BitmapWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = KindRecord(window, message, kKindBitmap);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindBitmap);
    switch (message) {
    case WM_CREATE:
        TakeWindow(*r, window);
        // One pixel more than the AREA's difference each way: the far corner belongs to the picture.
        CreateBackBuffer(*r, Width(*r), Height(*r));
        if (Host().Images())
            Host().Images()->AddTergetBmpDC(r->file.c_str(), *r);
        Draw(*r);
        InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (!r->stretch)
            FillDraw(*r, dc, LookUp(*r));
        else if (r->back.dc())
            BitBlt(dc, 0, 0, Width(*r), Height(*r), r->back.dc(), 0, 0, SRCCOPY);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindBitmap);
    }
}

bool CreateBitmap(DispCtrlRecord& r)
{
    return CreateKindWindow(r, {kKindBitmap, BitmapWndProc, L"Druvex Bitmap", WS_EX_TRANSPARENT, nullptr, 1}) !=
           nullptr;
}

void DestroyBitmap(DispCtrlRecord& r)
{
    if (Host().Images() && !r.file.empty())
        Host().Images()->DeleteTergetBmpDC(r.file.c_str());
    DestroyKindWindow(r);
}

}  // namespace

void DrawBitmapImage(const DispCtrlRecord& r, HDC dc)
{
    Image image = LookUp(r);
    // When the table has no image for the file, the DC keeps what it held, the back buffer
    // included.
    if (!image.bitmap)
        return;
    if (r.stretch)
        DrawStretched(r, dc, image);
    else
        FillDraw(r, dc, image);
}

const KindOps* BitmapKindOps()
{
    static const KindOps ops{kKindBitmap, CreateBitmap, Draw, DestroyBitmap};
    return &ops;
}

}  // namespace controls

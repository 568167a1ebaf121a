// A disabled frame keeps the default look of its class (white with a sunken edge) and no region.
#include "frame_ctrl.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "gdi_objects.h"
#include "kind_window.h"
#include "section_keys.h"

namespace controls {
namespace {

// Draws an enabled frame as a rounded outline over an offset shadow outline and clips its window
// to a rounded region. ReadFrameKeys fills the record's frame keys, which WM_CREATE uses for the
// region and PaintFrame for pens and corners, so the keys must be read before the window is
// created. LayoutFrame works out both rectangles without touching the window. A disabled frame
// skips the region and the drawing and falls through to the common tail.
void PaintFrame(const DispCtrlRecord& r, HDC dc)
{
    const FrameKeys& keys = r.frame;
    FrameRects rects = LayoutFrame(r.paint, keys, r.rtl);
    // Both pens are declared before the selections and so are destroyed after them; a pen must not
    // be deleted while it is selected into a DC.
    GdiObject<HPEN> shadow(CreatePen(PS_SOLID, keys.width, keys.shadow));
    GdiObject<HPEN> line(CreatePen(PS_SOLID, keys.width, keys.color));
    SelectedObject brush(dc, GetStockObject(HOLLOW_BRUSH));
    {
        // The shadow goes first so that the frame line covers it where they cross; the block ends
        // this selection before the line pen is selected.
        SelectedObject pen(dc, shadow.get());
        RoundRect(dc, rects.shadow.left, rects.shadow.top, rects.shadow.right, rects.shadow.bottom, keys.regionWidth,
                  keys.regionHeight);
    }
    SelectedObject pen(dc, line.get());
    RoundRect(dc, rects.frame.left, rects.frame.top, rects.frame.right, rects.frame.bottom, keys.regionWidth,
              keys.regionHeight);
}

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = KindRecord(window, message, kKindFrame);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindFrame);
    switch (message) {
    case WM_CREATE:
        TakeWindow(*r, window);
        if (r->enable) {
            // The window owns its region once it is set.
            HRGN region = CreateRoundRectRgn(r->client.left, r->client.top, r->client.right - r->client.left,
                                             r->client.bottom - r->client.top, r->frame.regionWidth,
                                             r->frame.regionHeight);
            // If the call fails, ownership stays here and the region has to be deleted.
            if (region && !SetWindowRgn(window, region, TRUE))
                DeleteObject(region);
        }
        InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        // The default handling then validates the window, and the class brush supplies the white
        // surface.
        if (!r->enable)
            break;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintFrame(*r, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        break;
    }
    return ControlWindowTail(window, message, wParam, lParam, kKindFrame);
}

bool CreateFrame(DispCtrlRecord& r)
{
    // The edge makes the client area smaller than the window, so NonClientPaintNeeded lets the
    // default handling draw it.
    DWORD exStyle = WS_EX_CONTROLPARENT | (r.enable ? 0 : WS_EX_CLIENTEDGE);
    return CreateKindWindow(r, {kKindFrame, FrameWndProc, L"Druvex Frame", exStyle,
                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))}) != nullptr;
}

void ReadFrameKeys(DispCtrlRecord& r, const SectionKeys& keys)
{
    FrameKeys& f = r.frame;
    // Resets to the defaults first, because each key below passes the field's present value along
    // as its fallback.
    f = FrameKeys{};
    f.color = keys.Colour(L"FRAMECOLOR", f.color);
    f.shadow = keys.Colour(L"FRAMESHADOW", f.shadow);
    f.width = keys.Number(L"FRAMEWIDTH", f.width);
    f.shadowPos = keys.Number(L"FRAMESHADOWPOS", f.shadowPos);
    f.regionWidth = keys.Number(L"FRAMERGNWIDTH", f.regionWidth);
    f.regionHeight = keys.Number(L"FRAMERGNHEIGHT", f.regionHeight);
}

}  // namespace

FrameRects LayoutFrame(const RECT& p, const FrameKeys& keys, bool rtl)
{
    // A pen stroke is centred on its path, so insetting by half its width keeps the line within
    // the painted area.
    int h = keys.width / 2;
    int pos = keys.shadowPos;
    FrameRects rects;
    // With p 0,0,100,50, width 2 and position 3, h is 1 and the left-to-right shadow is 4,4,99,49
    // against a frame of 1,1,99,49. For right-to-left the right edge is pulled in instead, to 96.
    rects.shadow = rtl ? RECT{p.left - h, p.top + pos + h, p.right - pos - h, p.bottom - h}
                       : RECT{p.left + pos + h, p.top + pos + h, p.right - h, p.bottom - h};
    rects.frame = RECT{p.left + h, p.top + h, p.right - h, p.bottom - h};
    return rects;
}

const KindOps* FrameKindOps()
{
    static const KindOps ops{kKindFrame, CreateFrame, NoDraw, DestroyKindWindow, ReadFrameKeys};
    return &ops;
}

}  // namespace controls

// The background-colour control: its AREA filled with BGWINDOW_COLOR. The colour also becomes the
// background of every drawn control that lies inside it (PaintCtrlBackground).
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "gdi_objects.h"
#include "kind_window.h"

namespace controls {
namespace {

// The class's background brush, deleted with the control: unregistering a class leaves its
// brush to the program.
struct BgColorData : KindData {
    GdiObject<HBRUSH> brush;
};

LRESULT CALLBACK BgColorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The background colour has no text record to set or read.
    if (message == WM_SETTEXT || message == WM_GETTEXT)
        return DefWindowProcW(window, message, wParam, lParam);
    DispCtrlRecord* r = KindRecord(window, message, kKindBgColor);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindBgColor);
    switch (message) {
    case WM_CREATE:
        TakeWindow(*r, window);
        InvalidateIfShown(window, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        GdiObject<HBRUSH> brush(CreateSolidBrush(r->bgWindowColor));
        FillRect(dc, &r->paint, brush.get());
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindBgColor);
    }
}

bool CreateBgColor(DispCtrlRecord& r)
{
    auto data = std::make_unique<BgColorData>();
    data->brush.reset(CreateSolidBrush(r.bgWindowColor));
    HBRUSH brush = data->brush.get();
    r.data = std::move(data);
    return CreateKindWindow(r, {kKindBgColor, BgColorWndProc, L"Druvex Background Color", 0, brush}) != nullptr;
}

}  // namespace

const KindOps* BgColorKindOps()
{
    static const KindOps ops{kKindBgColor, CreateBgColor, NoDraw, DestroyKindWindow};
    return &ops;
}

}  // namespace controls

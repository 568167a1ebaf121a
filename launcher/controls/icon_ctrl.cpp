// The icon is loaded from its file at the chosen size when the control draws and kept until the
// next draw or the end of the control, so a repaint costs one DrawIconEx.
#include "icon_ctrl.h"
#include <memory>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "debug_log.h"
#include "kind_window.h"

namespace controls {
namespace {

// Hangs on the record's data pointer: Draw fills it and WM_PAINT only reads it, so painting never
// touches the file. The icon handle is owned here, and Reset is what gives it back.
struct IconData : KindData {
    ~IconData() override { Reset(); }
    void Reset()
    {
        if (icon)
            DestroyIcon(icon);
        icon = nullptr;
    }
    HICON icon = nullptr;
    int size = 0;
};

IconData* Data(DispCtrlRecord& r)
{
    // Made on first use. The cast below is unchecked, so an icon record's data must never hold
    // another kind's KindData.
    if (!r.data)
        r.data = std::make_unique<IconData>();
    return static_cast<IconData*>(r.data.get());
}

void Draw(DispCtrlRecord& r)
{
    IconData* data = Data(r);
    // The old icon must go before its handle is overwritten, or it would leak. If the load then
    // fails, the handle is null and WM_PAINT draws nothing.
    data->Reset();
    data->size = IconPixels(r.iconSize);
    data->icon = static_cast<HICON>(LoadImageW(nullptr, r.file.c_str(), IMAGE_ICON, data->size, data->size,
                                               LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!data->icon)
        KVDebugLogFormat(L"CIConDispCtrl Disp Image file open error = %ls", r.file.c_str());
}

LRESULT CALLBACK IconWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = KindRecord(window, message, kKindIcon);
    // Windows sends some messages, such as WM_NCCALCSIZE, before WM_CREATE has given the record
    // its window, so there may be no record yet.
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindIcon);
    switch (message) {
    case WM_CREATE:
        // Must come first: it sets the client rectangle whose corner WM_PAINT draws at.
        TakeWindow(*r, window);
        Draw(*r);
        InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        IconData* data = Data(*r);
        // Only the drawing depends on the icon. BeginPaint and EndPaint must run regardless,
        // because they validate the window and otherwise WM_PAINT would keep coming.
        if (data->icon)
            DrawIconEx(dc, r->client.left, r->client.top, data->icon, data->size, data->size, 0, nullptr, DI_NORMAL);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindIcon);
    }
}

bool CreateIcon(DispCtrlRecord& r)
{
    return CreateKindWindow(r, {kKindIcon, IconWndProc, L"Druvex Icon", WS_EX_TRANSPARENT}) != nullptr;
}

void DestroyIconCtrl(DispCtrlRecord& r)
{
    // Checked here because Data would create an IconData just to reset it.
    if (r.data)
        Data(r)->Reset();
    DestroyKindWindow(r);
}

}  // namespace

int IconPixels(int iconSize)
{
    return iconSize == 2 ? 48 : iconSize == 1 ? 32 : 16;
}

const KindOps* IconKindOps()
{
    static const KindOps ops{kKindIcon, CreateIcon, Draw, DestroyIconCtrl};
    return &ops;
}

}  // namespace controls

// Every kind but the skinned button family creates its window here, so that class naming, the
// window's place in the main window and the IF and ENABLE rules are written once.
#include "kind_window.h"
#include <imm.h>
#include <cwchar>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"

namespace controls {
namespace {

// Each call takes a new class number from the host, so windows made this way do not share a class.
// The name reaches the record only once registration has succeeded, and CreateKindWindow reads it
// from there.
bool RegisterKindClass(DispCtrlRecord& r, const KindWindowShape& shape)
{
    wchar_t name[128];
    int written = _snwprintf(name, _countof(name), L"Druvex Child-window%d", Host().NextClassNumber());
    // _snwprintf returns a negative number when the name is too long, and exactly 128 when it fits
    // without its terminator. Both are refused.
    if (written < 0 || written >= static_cast<int>(_countof(name)))
        return false;
    WNDCLASSEXW wc{};
    wc.hCursor = ArrowCursor();
    wc.hbrBackground = shape.brush ? shape.brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.hIcon = shape.icon;
    wc.hIconSm = shape.icon;
    wc.lpszClassName = name;
    if (!RegisterSkinClass(shape.proc, 0, wc))
        return false;
    wcscpy(r.className, name);
    return true;
}

}  // namespace

HWND CreateKindWindow(DispCtrlRecord& r, const KindWindowShape& shape)
{
    if (!shape.classRegistered && !RegisterKindClass(r, shape))
        return nullptr;
    // With left 10 and right 110, a sizeExtra of 0 gives a width of 100 and 1 gives 101.
    int w = r.area.right - r.area.left + shape.sizeExtra;
    int h = r.area.bottom - r.area.top + shape.sizeExtra;
    // CreateWindowExW sends WM_NCCREATE and WM_CREATE before it returns, when the record has no
    // window handle yet. KindRecord finds the record through this slot, which is emptied again
    // before the failure check.
    SetCreatingRecord(shape.kind, &r);
    HWND window = CreateWindowExW(shape.exStyle, r.className, shape.title,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r.area.left, r.area.top, w, h,
                                  Host().MainWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(r.id)),
                                  Host().Instance(), nullptr);
    SetCreatingRecord(shape.kind, nullptr);
    if (!window)
        return nullptr;
    if (shape.detachIme && Host().ImeControl())
        ImmAssociateContext(window, nullptr);
    SetWindowSizeAgain(window, w, h);
    if (!r.enable)
        EnableWindow(window, FALSE);
    // The window is created with WS_VISIBLE, so a record whose IF is 0 has to be hidden
    // afterwards.
    if (shape.applyIf && !r.visible)
        ShowWindow(window, SW_HIDE);
    return window;
}

void TakeWindow(DispCtrlRecord& r, HWND window)
{
    r.window = window;
    // Fills the paint rectangle, which the next line copies, so the order matters.
    GetCtrlClientRect(r);
    r.client = r.paint;
}

void DestroyKindWindow(DispCtrlRecord& r)
{
    HWND window = r.window;
    // The window's DC has to be released while the window still exists. The record keeps its
    // handle until DestroyWindow has returned, so messages sent during destruction still meet a
    // record with its window set.
    ReleaseBackBuffer(r);
    if (window)
        DestroyWindow(window);
    r.window = nullptr;
}

void NoDraw(DispCtrlRecord&) {}

DispCtrlRecord* KindRecord(HWND window, UINT message, int kind)
{
    // The record takes its handle only in TakeWindow, during WM_CREATE, so a search by window
    // would come too early for these two messages.
    if (message == WM_CREATE || message == WM_NCCREATE)
        return CreatingRecord(kind);
    return Host().FindByWindow(window);
}

}  // namespace controls

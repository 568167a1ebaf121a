// A wrapper and its child are entered in the list of windows being destroyed before they go, so
// that the notifications their destruction sends are ignored; the child gets its own window
// procedure back first, so that it frees what it holds as it is destroyed.
#include "standard_ctrl.h"
#include <imm.h>
#include <windowsx.h>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "kind_window.h"
#include "text_ctrl.h"

namespace controls {
namespace {

// Builds, runs and takes down a standard Windows control inside a wrapper window. Creation makes
// the wrapper, then the child, its font, the kind's set-up and last the subclass; destruction
// undoes this in an order that keeps procedures and fonts valid until the windows are gone.
// Messages reach the record by window handle: the wrapper procedure passes the focus on to the
// child, and the child's subclass handles Tab and system keys before the class's own procedure
// sees the rest. Both sides share the StandardCtrlData held by the record, and windows marked as
// being destroyed are cut off from it.
HWND CreateChild(DispCtrlRecord& r, const ChildShape& shape, int id)
{
    // The area's right and bottom edges belong to it: 10 to 109 is 100 pixels wide.
    int w = r.area.right - r.area.left + 1;
    int h = r.area.bottom - r.area.top + 1;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(r.window, GWLP_HINSTANCE));
    HWND child = CreateWindowExW(shape.exStyle, shape.className, shape.title, shape.style, r.client.left, r.client.top, w,
                                 h, r.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!child)
        return nullptr;
    bool detach = shape.ime == ChildIme::Always || (shape.ime == ChildIme::WhenControlled && Host().ImeControl());
    // A null context detaches the input method, so keys reach this child without composition.
    if (detach)
        ImmAssociateContext(child, nullptr);
    SetWindowSizeAgain(child, w, h);
    return child;
}

void GiveFont(DispCtrlRecord& r, StandardCtrlData& data)
{
    data.fontDC = std::make_unique<MemoryDC>(ScreenDC());
    // The record only borrows this DC; data.fontDC owns it, so both have to be given up together.
    r.windowDC = data.fontDC->get();
    if (!r.text)
        return;
    SelectDispFont(r);
    // The control keeps using this handle rather than a copy, so r.font must outlive the child. It
    // is asked to redraw at once only if already visible.
    SendMessageW(data.child, WM_SETFONT, reinterpret_cast<WPARAM>(r.font), IsWindowVisible(data.child));
}

}  // namespace

StandardCtrlData* StandardData(const DispCtrlRecord& record)
{
    // This test is what makes the cast below valid, since other kinds keep different data in the
    // same field.
    if (!IsStandardKind(record.kind))
        return nullptr;
    return static_cast<StandardCtrlData*>(record.data.get());
}

bool StandardFocusFlag(const DispCtrlRecord& record)
{
    StandardCtrlData* data = StandardData(record);
    return data && data->focus;
}

void SetStandardFocusFlag(DispCtrlRecord& record, bool focus)
{
    if (StandardCtrlData* data = StandardData(record))
        data->focus = focus;
}

void TakeStandardFocus(DispCtrlRecord& record)
{
    Host().ClearStandardFocus(&record);
    SetStandardFocusFlag(record, true);
}

void NotifyMainWindow(const DispCtrlRecord& record, WORD code)
{
    // The call returns only after the main window has handled the command. LPARAM carries the
    // wrapper, where a standard control would pass its own handle.
    SendMessageW(Host().MainWindow(), WM_COMMAND, MAKEWPARAM(record.id, code), reinterpret_cast<LPARAM>(record.window));
}

void ScrollUnderWheel(WPARAM wParam, LPARAM lParam)
{
    // Wheel messages carry screen coordinates, which WindowFromPoint expects. They are read as
    // signed because a monitor left of or above the primary one has negative positions.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HWND under = WindowFromPoint(p);
    if (under)
        SendMessageW(under, WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

bool CreateStandardCtrl(DispCtrlRecord& r, const WrapperShape& wrapper, const ChildShape& child,
                        void (*setUp)(DispCtrlRecord&, StandardCtrlData&))
{
    KindWindowShape shape{wrapper.kind, wrapper.proc, wrapper.title, wrapper.exStyle, nullptr, wrapper.sizeExtra};
    shape.detachIme = wrapper.detachIme;
    shape.applyIf = wrapper.applyIf;
    shape.classRegistered = wrapper.classRegistered;
    if (!CreateKindWindow(r, shape) || !r.window) {
        // Drops the data a kind may have put in place beforehand, so a failed creation leaves none
        // on the record.
        r.data.reset();
        return false;
    }
    // A kind with more data of its own has put its record in place already.
    if (!r.data)
        r.data = std::make_unique<StandardCtrlData>();
    StandardCtrlData& data = *StandardData(r);
    data.childId = Host().NextChildId();
    data.child = CreateChild(r, child, data.childId);
    if (!data.child)
        return true;
    GiveFont(r, data);
    // Set-up runs before the subclass goes in, so messages it sends to the child go straight to
    // the class's own procedure.
    if (setUp)
        setUp(r, data);
    data.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(data.child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(child.subclass)));
    ShowWindow(data.child, r.visible ? SW_SHOWNA : SW_HIDE);
    return true;
}

void DestroyStandardCtrl(DispCtrlRecord& r)
{
    Host().SetStandardCtrlPresent(false);
    HWND wrapper = r.window;
    StandardCtrlData* data = StandardData(r);
    HWND child = data ? data->child : nullptr;
    if (child)
        Host().MarkDestroying(child);
    if (wrapper)
        Host().MarkDestroying(wrapper);
    // With the own procedure back in place, the child's WM_DESTROY no longer meets the subclass,
    // which would answer it without passing it on.
    if (child && data->previous)
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(data->previous));
    if (data && data->tooltip)
        DestroyWindow(data->tooltip);
    // The child keeps using the font until it is gone: deselect it now, delete it last.
    HFONT font = r.font;
    // The font has to leave the DC before fontDC is released below, because GDI does not delete an
    // object that is still selected.
    if (r.windowDC && r.oldFont)
        SelectObject(r.windowDC, r.oldFont);
    r.font = nullptr;
    r.oldFont = nullptr;
    if (data)
        data->fontDC.reset();
    r.windowDC = nullptr;
    // Destroying the wrapper destroys its child too, so the font can be deleted further down.
    if (wrapper)
        DestroyWindow(wrapper);
    r.window = nullptr;
    r.data.reset();
    if (font)
        DeleteObject(font);
}

namespace {

LRESULT StandardWrapperMessage(DispCtrlRecord* r, HWND window, UINT message, WPARAM wParam, bool& handled)
{
    handled = true;
    if (message == WM_CREATE) {
        TakeWindow(*r, window);
        // The list view leaves the main window's own focus where it is.
        Host().SetStandardCtrlPresent(r->kind != kKindListView);
        if (r->kind != kKindListBox && r->kind != kKindListView)
            InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    }
    if (message == WM_SETFOCUS) {
        StandardCtrlData* data = StandardData(*r);
        // WPARAM is the window losing the focus. When that is the child, the wrapper keeps the
        // focus instead of handing it straight back, and handles keys through ForwardWrapperKey.
        if (Host().IsDestroying(window) || !data || !data->child || reinterpret_cast<HWND>(wParam) == data->child)
            return 0;
        Host().ClearFocusMarks();
        TakeStandardFocus(*r);
        SetFocus(data->child);
        return 0;
    }
    handled = false;
    return 0;
}

}  // namespace

bool StandardWrapperBegin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind, DispCtrlRecord*& r,
                          LRESULT& result)
{
    // During WM_CREATE the window has not yet been entered in its record, so the record comes from
    // the creation in progress instead of a look-up by handle.
    r = Host().IsDestroying(window) ? nullptr
        : message == WM_CREATE      ? CreatingRecord(kind)
                                    : Host().FindByWindow(window);
    if (!r) {
        result = StandardWrapperTail(window, message, wParam, lParam, kind);
        return true;
    }
    bool handled = false;
    result = StandardWrapperMessage(r, window, message, wParam, handled);
    return handled;
}

LRESULT ForwardWrapperKey(DispCtrlRecord& r, UINT message, WPARAM wParam, LPARAM lParam, bool& keySeen)
{
    StandardCtrlData* data = StandardData(r);
    if (message == WM_KEYDOWN) {
        // The key rules are asked even when there is no child; only a key they accept is repeated
        // to the child.
        if (Host().KeyDown(wParam) && data && data->child) {
            keySeen = true;
            SendMessageW(data->child, WM_KEYDOWN, wParam, lParam);
        }
        return 0;
    }
    // A key-up whose key-down was not accepted here is dropped. The mark is cleared either way, so
    // one press gives at most one KeyUp.
    if (keySeen)
        Host().KeyUp(wParam);
    keySeen = false;
    return 0;
}

LRESULT StandardWrapperTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind)
{
    // WM_NCDESTROY still needs the default procedure, which frees the window's internal memory;
    // everything else is answered with 0.
    if (Host().IsDestroying(window))
        return message == WM_NCDESTROY ? DefWindowProcW(window, message, wParam, lParam) : 0;
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
        return DispCtrlDefProc(message, window, wParam, lParam, kind);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        if (kind == kKindEditBox)
            break;
        return DispCtrlDefProc(message, window, wParam, lParam, kind);
    case WM_NCPAINT:
        if (!NonClientPaintNeeded(window))
            return 0;
        break;
    case WM_PAINT:
        // The wrapper draws nothing of its own (its child covers it, or it stays empty around a
        // hidden child): validating it alone, its child left to paint itself, costs one wineserver
        // round trip, where painting would cost four more and a cached DC that the next screen's
        // build has to reset (three more).
        RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
        return 0;
    default:
        // This message is registered at run time, so its number cannot be a case label. Answering
        // 1 cancels AutoPlay.
        if (IsQueryCancelAutoPlay(message))
            return 1;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CallPrevious(const DispCtrlRecord* r, HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    StandardCtrlData* data = r ? StandardData(*r) : nullptr;
    if (!data || !data->previous)
        return 0;
    return CallWindowProcW(data->previous, child, message, wParam, lParam);
}

bool StandardSubclassMessage(DispCtrlRecord*& r, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                             const SubclassRules& rules, LRESULT& result)
{
    result = 0;
    if (message == WM_DESTROY || Host().IsDestroying(child))
        return true;
    r = Host().FindByChild(child);
    if (!r)
        return true;
    switch (message) {
    case WM_SETFOCUS:
        if (rules.clearSkinMarksOnFocus)
            Host().ClearFocusMarks();
        // The flag moves before the class's own procedure runs, so any notification it sends
        // already finds this control marked.
        TakeStandardFocus(*r);
        result = CallPrevious(r, child, message, wParam, lParam);
        return true;
    case WM_KEYDOWN:
        if (wParam != VK_TAB)
            return false;
        StandardData(*r)->tabDown = true;
        if (rules.passTabKeyDown)
            result = CallPrevious(r, child, message, wParam, lParam);
        return true;
    case WM_KEYUP: {
        // A Tab released here but pressed elsewhere is left to the kind, so it does not move the
        // focus a second time.
        if (wParam != VK_TAB || !StandardData(*r)->tabDown)
            return false;
        // Cleared before KeyUp, since the record may no longer be this one afterwards.
        StandardData(*r)->tabDown = false;
        Host().KeyUp(VK_TAB);
        // The focus has moved on: the record may now be another screen's, look it up again.
        r = Host().FindByChild(child);
        if (!r)
            return true;
        SetStandardFocusFlag(*r, false);
        result = CallPrevious(r, child, message, wParam, lParam);
        return true;
    }
    case WM_SYSKEYDOWN:
        // Alt+Space would open the system menu and Alt+F4 would close the window.
        if (wParam == VK_SPACE || wParam == VK_F4)
            return true;
        return false;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of this WPARAM internally, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MINIMIZE)
            return true;
        return false;
    default:
        return false;
    }
}

}  // namespace controls

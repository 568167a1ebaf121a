// The window side that every control kind shares: the common window-procedure tail, the
// per-control window classes, the state notification to the main window and the back buffer.
#include <windows.h>
#include "control_window.h"

#include <imm.h>
#include <cwchar>

#include "control_host.h"
#include "control_kinds.h"
#include "engine_protocol.h"
#include "standard_ctrl.h"

namespace controls {

// Supplies the behaviour that control windows have in common. A kind's window procedure hands what
// it does not handle itself to ControlWindowTail, which routes a fixed set of messages to
// DispCtrlDefProc and gives nearly everything else the default handling. The text messages find
// their record through the host by window and are refused when its kind differs from the caller's.
// Class names, back buffer and drawing DC live in the record, so these helpers keep no state per
// control.
void SendStateNotification(const DispCtrlRecord& record)
{
    // SendMessageW returns only after the main window has handled the notification, so its handler
    // runs inside the caller's state change.
    SendMessageW(Host().MainWindow(), WM_COMMAND, MAKEWPARAM(record.id, DCN_STATE),
                 reinterpret_cast<LPARAM>(record.window));
}

void InvalidateCtrl(const DispCtrlRecord& record)
{
    // FALSE leaves the background unerased; the control's next painting has to cover the rectangle
    // itself.
    if (record.window)
        InvalidateRect(record.window, &record.client, FALSE);
}

void InvalidateIfShown(HWND window, const RECT* rect, BOOL erase)
{
    if (window && IsWindowVisible(window))
        InvalidateRect(window, rect, erase);
}

int RedrawDispCtrl(DispCtrlRecord& record)
{
    switch (record.kind) {
    case kKindText:
    case kKindButton:
    case kKindBitmap:
    case kKindRadio:
    case kKindCheckBox:
    case kKindIcon:
        if (const KindOps* ops = FindKindOps(record.kind))
            ops->draw(record);
        return 1;
    case kKindListBox:
    case kKindListView:
        // The standard control draws itself: it is asked to, background included.
        if (const StandardCtrlData* data = StandardData(record); data && data->child)
            InvalidateRect(data->child, nullptr, TRUE);
        // The repaint is only requested here and happens in the child's own WM_PAINT, so the
        // result is 0 as for a kind that is not drawn.
        return 0;
    default:
        return 0;
    }
}

int GetDispCtrlText(HWND window, int kind, wchar_t* buffer, int size)
{
    DispCtrlRecord* r = Host().FindByWindow(window);
    if (!r || r->kind != kind || !r->text || !buffer || size <= 0)
        return 0;
    const std::wstring& text = r->text->text;
    int length = static_cast<int>(text.size());
    // One place is kept for the terminator: with size 5, a text of 8 characters copies 4 and puts
    // the zero at index 4. The size check above keeps size - 1 from going negative.
    int copied = length < size ? length : size - 1;
    wmemcpy(buffer, text.c_str(), copied);
    buffer[copied] = L'\0';
    return copied & 0xFFFF;
}

int SetDispCtrlText(HWND window, int kind, const wchar_t* text)
{
    DispCtrlRecord* r = Host().FindByWindow(window);
    if (!r || r->kind != kind || !r->text || !text)
        return 0;
    r->text->text = Host().Expand(text);
    if (r->text->text.empty())
        return 0;
    InvalidateRect(window, &r->client, TRUE);
    return 1;
}

LRESULT DispCtrlDefProc(UINT message, HWND window, WPARAM wParam, LPARAM lParam, int kind)
{
    const bool ime = Host().ImeControl();
    switch (message) {
    case WM_SETTEXT:
        return SetDispCtrlText(window, kind, reinterpret_cast<const wchar_t*>(lParam));
    case WM_GETTEXT:
        return GetDispCtrlText(window, kind, reinterpret_cast<wchar_t*>(lParam), static_cast<int>(wParam));
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Space and Alt+F4 stop here, so the default handling never turns them into the system
        // menu or a close.
        if (wParam == VK_SPACE || wParam == VK_F4)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command internally, so they are masked off
        // before comparing; 0xF102 still counts as SC_KEYMENU (0xF100).
        if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MINIMIZE)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return ime ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_COMPOSITION:
        if (!ime)
            return DefWindowProcW(window, message, wParam, lParam);
        if (HIMC imc = ImmGetContext(window)) {
            // Cancelling clears the composition string, so nothing half composed remains in the
            // input context; the context must be released afterwards.
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            ImmReleaseContext(window, imc);
        }
        return 0;
    case WM_IME_SETCONTEXT:
        // Clears the show flags in the top two bits (composition window and guide line) and the
        // low four (candidate windows), so the default handling activates the context without
        // showing the input method's own windows.
        if (ime)
            lParam &= 0x3FFFFFF0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_NOTIFY:
        // Values 1 to 5 are the status window and candidate window notifications; under
        // input-method control they are swallowed, and an opening status window is told to close
        // again.
        if (!ime || wParam < 1 || wParam > 5)
            return DefWindowProcW(window, message, wParam, lParam);
        if (wParam == IMN_OPENSTATUSWINDOW)
            SendMessageW(ImmGetDefaultIMEWnd(window), WM_IME_CONTROL, IMC_CLOSESTATUSWINDOW, 0);
        return 0;
    // WM_DESTROY and WM_QUERYENDSESSION arrive here from ControlWindowTail and are answered with 0
    // without default handling.
    default:
        return 0;
    }
}

LRESULT ControlWindowTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_SYSKEYDOWN:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_SYSCOMMAND:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return DispCtrlDefProc(message, window, wParam, lParam, kind);
    case WM_DESTROY:
        if (kind != kKindRadio)
            return DispCtrlDefProc(message, window, wParam, lParam, kind);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCPAINT:
        return NonClientPaintNeeded(window) ? DefWindowProcW(window, message, wParam, lParam) : 0;
    default:
        if (IsQueryCancelAutoPlay(message))
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool NonClientPaintNeeded(HWND window)
{
    RECT outer{}, inner{};
    // When either size cannot be read, the default painting runs, which costs time but loses no
    // border.
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &inner))
        return true;
    // A client rectangle starts at 0,0, so its right and bottom are its size. A 100 by 20 window
    // with a 2 pixel edge has a 96 by 16 client area and needs the painting.
    return outer.right - outer.left != inner.right || outer.bottom - outer.top != inner.bottom;
}

// A system cursor is shared and never freed; looking it up costs more than a window class.
HCURSOR ArrowCursor()
{
    static const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    return arrow;
}

bool RegisterSkinClass(WNDPROC proc, UINT style, WNDCLASSEXW& description)
{
    // Only the shared fields are set here; the caller provides the class name, cursor and brush
    // beforehand and zeroes the rest.
    description.cbSize = sizeof(description);
    description.style = style;
    description.lpfnWndProc = proc;
    description.cbClsExtra = 0;
    description.cbWndExtra = 0;
    description.hInstance = Host().Instance();
    return RegisterClassExW(&description) != 0;
}

bool RegisterCtrlClass(DispCtrlRecord& record, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush)
{
    wchar_t name[128];
    int written = _snwprintf(name, _countof(name), L"Druvex Child-window%d", Host().NextClassNumber());
    // _snwprintf returns a negative count when the text does not fit and writes no terminator when
    // it fits exactly, so both cases are refused before the name is used.
    if (written < 0 || written >= static_cast<int>(_countof(name)))
        return false;
    WNDCLASSEXW wc{};
    wc.hCursor = cursor ? cursor : ArrowCursor();
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    if (!RegisterSkinClass(proc, style, wc))
        return false;
    // Copied only after registration succeeds, so a failure leaves the record's previous class
    // name in place. Both buffers hold 128 characters.
    wcscpy(record.className, name);
    return true;
}

void TrackMouseHover(HWND window)
{
    using TrackFn = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);
    // Looked up once and kept for later calls; if the function is absent, hover tracking is
    // silently left out.
    static TrackFn track = reinterpret_cast<TrackFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"User32.DLL"), "TrackMouseEvent")));
    if (!track)
        return;
    // A request is used up when its hover or leave message arrives, so tracking has to be asked
    // for again after that.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
    track(&tme);
}

bool IsQueryCancelAutoPlay(UINT message)
{
    static UINT registered = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    // Registration yields 0 on failure, and without the second test WM_NULL, which is also 0,
    // would match.
    return message == registered && registered != 0;
}

void GetCtrlClientRect(DispCtrlRecord& record)
{
    // Moves the area to the origin while keeping its size: 10,20,110,50 becomes 0,0,100,30.
    record.paint = RECT{0, 0, record.area.right - record.area.left, record.area.bottom - record.area.top};
}

// A window created at its size keeps it; setting the same size again would cost Wine two
// wineserver round trips for nothing.
void SetWindowSizeAgain(HWND window, int width, int height)
{
    RECT now{};
    if (GetWindowRect(window, &now) && now.right - now.left == width && now.bottom - now.top == height)
        return;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CreateBackBuffer(DispCtrlRecord& record, int width, int height)
{
    record.back.Create(ScreenDC(), width, height);
}

void ReleaseBackBuffer(DispCtrlRecord& record)
{
    record.back.Reset();
    // windowDC may name the back buffer's DC, so it is cleared together with the buffer instead of
    // pointing at a DC that is gone.
    record.windowDC = nullptr;
}

}  // namespace controls

// The standard push button: a click, or Enter and Space while it has the focus, reaches the main
// window as DCN_STATE with state 1, and the main window gives the focus back to the button when it
// is focused again. Enter is turned into Space so that the button shows itself pushed and clicks.
#include <windows.h>
#include "control_host.h"
#include "control_kinds.h"
#include "control_state.h"
#include "control_window.h"
#include "engine_protocol.h"
#include "kind_window.h"
#include "standard_ctrl.h"

namespace controls {
namespace {

// An Enter key-down reached the button (and was passed on as Space): its key-up clicks.
bool g_enterDown = false;

void SetUpButton(DispCtrlRecord&, StandardCtrlData& data)
{
    // The class cursor: every standard button of the process shows the hand from now on.
    SetClassLongPtrW(data.child, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(Host().HandCursor()));
    SetActiveWindow(data.child);
}

void OnClicked(DispCtrlRecord& r, StandardCtrlData& data)
{
    r.state = kStateOn;
    NotifyMainWindow(r, DCN_STATE);
    // The notification may have rebuilt the screen: the record is looked up again.
    DispCtrlRecord* self = Host().FindByChild(data.child);
    if (!self)
        return;
    Host().RememberFocusWindow(StandardData(*self)->child);
    TakeStandardFocus(*self);
}

LRESULT CALLBACK ButtonWrapperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardWrapperBegin(window, message, wParam, lParam, kKindStdButton, r, result))
        return result;
    StandardCtrlData* data = StandardData(*r);
    switch (message) {
    case WM_COMMAND:
        if (data && HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == data->child)
            OnClicked(*r, *data);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
        Host().ClearFocusMarks();
        return DispCtrlDefProc(message, window, wParam, lParam, kKindStdButton);
    default:
        return StandardWrapperTail(window, message, wParam, lParam, kKindStdButton);
    }
}

LRESULT CALLBACK ButtonSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        g_enterDown = true;
        r = Host().IsDestroying(child) ? nullptr : Host().FindByChild(child);
        return CallPrevious(r, child, WM_KEYDOWN, VK_SPACE, lParam);
    }
    if (message == WM_KEYUP && wParam == VK_RETURN) {
        bool remembered = g_enterDown;
        g_enterDown = false;
        r = Host().IsDestroying(child) ? nullptr : Host().FindByChild(child);
        return remembered ? CallPrevious(r, child, WM_KEYUP, VK_SPACE, lParam) : 0;
    }
    if (StandardSubclassMessage(r, child, message, wParam, lParam, {true, true}, result))
        return result;
    return CallPrevious(r, child, message, wParam, lParam);
}

bool CreatePushButton(DispCtrlRecord& r)
{
    DWORD exStyle = WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT | (r.rtl ? WS_EX_RTLREADING : 0);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | (r.defaultBtn ? BS_DEFPUSHBUTTON : 0);
    const wchar_t* caption = r.text ? r.text->text.c_str() : L"";
    return CreateStandardCtrl(r,
                              {kKindStdButton, ButtonWrapperProc, L"Druvex Stand Button",
                               WS_EX_CONTROLPARENT | WS_EX_TRANSPARENT, 0, true, true},
                              {L"BUTTON", caption, exStyle, style, ButtonSubclassProc, ChildIme::Always}, SetUpButton);
}

void DestroyPushButton(DispCtrlRecord& r)
{
    if (StandardCtrlData* data = StandardData(r))
        Host().ForgetFocusWindow(data->child);
    DestroyStandardCtrl(r);
}

}  // namespace

const KindOps* PushButtonKindOps()
{
    static const KindOps ops{kKindStdButton, CreatePushButton, NoDraw, DestroyPushButton};
    return &ops;
}

}  // namespace controls

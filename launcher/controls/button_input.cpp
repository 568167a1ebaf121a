// Input of the skinned button family: hover, press and release with the mouse, and the keys
// handed to the screen's key rules. One interaction record per kind: at most one control of a
// kind is pressed at a time.
#include <windows.h>
#include <windowsx.h>

#include "button_family.h"
#include "button_family_parts.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"

namespace controls::buttons {
namespace {

// A mouse press or key that follows a release by less than this many milliseconds is swallowed.
constexpr DWORD kDebounceMs = 150;

struct ButtonInteraction {
    DispCtrlRecord* pressed = nullptr;
    bool pressing = false;
    // Set once a key-down has been handed to the host and cleared by its key-up; in between,
    // auto-repeated key-downs are dropped.
    bool keyAccepted = false;
    bool keySuppressed = false;
    bool clickSuppressed = false;
    // The value 0xFFFFFFFF means that nothing has been released yet, so the first key or click is
    // not delayed.
    DWORD lastKeyUp = 0xFFFFFFFF;
    DWORD lastButtonUp = 0xFFFFFFFF;
    // Keys and clicks are ignored until a button has been painted; the first WM_PAINT clears this.
    bool firstPaintPending = true;
    // Asks the next mouse move to request leave tracking; WM_MOUSELEAVE sets it again.
    bool armTracking = true;
};

struct ToggleInteraction {
    DispCtrlRecord* pressed = nullptr;
    bool pressing = false;
    bool keyDownSeen = false;
    bool armTracking = true;
};

ButtonInteraction g_button;
ToggleInteraction g_check;
ToggleInteraction g_radio;

// Binds the new window to the record that CreateSkin left for this kind, then sets up back buffer,
// client rectangle and images. Drawing depends on all three. Without a record it returns null, and
// the window procedure makes the creation fail.
DispCtrlRecord* OnCreate(HWND window, int kind)
{
    DispCtrlRecord* r = CreatingRecord(kind);
    if (!r)
        return nullptr;
    r->window = window;
    int w = r->area.right - r->area.left;
    int h = r->area.bottom - r->area.top;
    // The radio button's buffer is one pixel larger each way, matching the extra pixel its
    // WM_PAINT copies.
    if (kind == kKindRadio)
        CreateBackBuffer(*r, w + 1, h + 1);
    else
        CreateBackBuffer(*r, w, h);
    r->client = RECT{0, 0, w, h};
    r->paint = r->client;
    AddImages(*r);
    InvalidateIfShown(window, nullptr, FALSE);
    return r;
}

void OnPaint(HWND window, int extra)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a record or buffer, because otherwise the region
    // stays invalid and WM_PAINT keeps coming.
    HDC dc = BeginPaint(window, &ps);
    if (DispCtrlRecord* r = Host().FindByWindow(window); r && r->back.dc())
        BitBlt(dc, 0, 0, r->client.right + extra, r->client.bottom + extra, r->back.dc(), 0, 0, SRCCOPY);
    EndPaint(window, &ps);
}

// Starts a press unless one is in progress or the click comes too soon. The button shows its on
// state while it is held.
void ButtonMouseDown(DispCtrlRecord& r, LPARAM lParam)
{
    ButtonInteraction& b = g_button;
    if (b.firstPaintPending || b.pressing)
        return;
    DWORD now = GetTickCount();
    // After a release at 1000 a press at 1100 is swallowed and one at 1160 is accepted. Unsigned
    // subtraction keeps the difference right when the tick count wraps.
    if (b.lastButtonUp != 0xFFFFFFFF && now - b.lastButtonUp < kDebounceMs) {
        if (!b.clickSuppressed)
            b.clickSuppressed = true;
        else
            b.lastButtonUp = now;
        return;
    }
    if (IsDisabledState(r.state))
        return;
    // The marks are cleared before this button sets its own, otherwise the new mark would be lost
    // too.
    Host().ClearFocusMarks();
    if (!PointInClient(r, lParam))
        return;
    b.pressed = &r;
    b.pressing = true;
    // Capture brings the button-up here even when the mouse is released outside the window.
    SetCapture(r.window);
    r.focusMark = true;
    r.enable = true;
    if (r.state == kStateOff || r.state == kStateOffHover)
        r.state = kStateOn;
    Redraw(r);
    SetFocus(r.window);
}

// The release time recorded here starts the waiting period for the next click.
void EndButtonPress()
{
    ReleaseCapture();
    g_button.lastButtonUp = GetTickCount();
    g_button.pressing = false;
    g_button.pressed = nullptr;
}

// The button-up of a swallowed click is the one that clears the suppression: it comes without a
// press in progress, and a suppression left standing would swallow the button-up of the next real
// click and leave that button captured and drawn pressed.
void ButtonMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ButtonInteraction& b = g_button;
    if (b.firstPaintPending)
        return;
    if (b.clickSuppressed && !b.pressing) {
        b.clickSuppressed = false;
        return;
    }
    b.clickSuppressed = false;
    if (!b.pressing)
        return;
    DispCtrlRecord* pressed = b.pressed ? b.pressed : &r;
    if (pressed->state == kStateOn) {
        // Dragging off the button before letting go, or losing the focus mark, cancels the click.
        // The notification goes out while the state is still on.
        if (PointInClient(*pressed, lParam) && pressed->focusMark)
            SendStateNotification(*pressed);
        pressed->state = kStateOff;
        Redraw(*pressed);
    }
    EndButtonPress();
}

void ButtonKeyDown(DispCtrlRecord& r, WPARAM key)
{
    (void)r;
    ButtonInteraction& b = g_button;
    if (b.keyAccepted || b.firstPaintPending)
        return;
    DWORD now = GetTickCount();
    // After a key-up at 1000, a key-down at 1050 is only flagged, and a repeat at 1080 moves the
    // wait on to 1230. A held key that repeats faster than the limit therefore stays ignored until
    // it is let go.
    if (b.lastKeyUp == 0xFFFFFFFF || now - b.lastKeyUp >= kDebounceMs) {
        b.keySuppressed = false;
        Host().KeyDown(key);
        b.keyAccepted = true;
        return;
    }
    if (!b.keySuppressed)
        b.keySuppressed = true;
    else
        b.lastKeyUp = now;
}

void ButtonKeyUp(DispCtrlRecord& r, WPARAM key)
{
    ButtonInteraction& b = g_button;
    // The handle is saved now because r may no longer exist after the host has handled the key.
    HWND window = r.window;
    if (!b.keyAccepted) {
        // Enter and Space reach the host on release even when their key-down was not accepted.
        if (key == VK_RETURN || key == VK_SPACE)
            Host().KeyUp(key);
        b.keyAccepted = false;
        b.keySuppressed = false;
        b.lastKeyUp = GetTickCount();
        return;
    }
    if (b.firstPaintPending || b.keySuppressed)
        return;
    Host().KeyUp(key);
    b.keySuppressed = false;
    Host().ReleasePushedButtons();
    b.keyAccepted = false;
    b.lastKeyUp = GetTickCount();
    // The key handling may have rebuilt the screen: look the record up again.
    DispCtrlRecord* self = Host().FindByWindow(window);
    // After other keys a button still shown pressed falls back to hover or off, depending on
    // whether the cursor is over it.
    if (self && self->state == kStateOn && key != VK_RETURN && key != VK_SPACE) {
        POINT p;
        GetCursorPos(&p);
        self->state = WindowFromPoint(p) == window ? kStateOffHover : kStateOff;
        Redraw(*self);
    }
}

// The held state remembers whether the control was checked, so the release can either flip it or
// restore it.
void ToggleMouseDown(ToggleInteraction& t, DispCtrlRecord& r, LPARAM lParam)
{
    if (t.pressing || IsDisabledState(r.state))
        return;
    Host().ClearFocusMarks();
    if (!PointInClient(r, lParam))
        return;
    t.pressed = &r;
    t.pressing = true;
    SetCapture(r.window);
    r.focusMark = true;
    r.enable = true;
    r.state = IsCheckedState(r.state) ? kStateOnHeld : kStateOffHeld;
    Redraw(r);
    // The radio button gets its focus on release instead, through FocusCheckedRadio.
    if (r.kind == kKindCheckBox)
        SetFocus(r.window);
}

void UndoPress(DispCtrlRecord& r)
{
    if (r.state == kStateOnHeld)
        r.state = kStateOn;
    else if (r.state == kStateOffHeld)
        r.state = kStateOff;
}

void CheckMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ToggleInteraction& t = g_check;
    if (!t.pressing)
        return;
    DispCtrlRecord& p = t.pressed ? *t.pressed : r;
    if (PointInClient(p, lParam) && p.focusMark) {
        // On-held becomes off and off-held becomes on; the state is settled before the
        // notification, so the receiver sees the new value.
        p.state = p.state == kStateOnHeld ? kStateOff : p.state == kStateOffHeld ? kStateOn : p.state;
        SendStateNotification(p);
    } else {
        UndoPress(p);
    }
    Redraw(p);
    ReleaseCapture();
    t.pressing = false;
    t.pressed = nullptr;
}

void RadioMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ToggleInteraction& t = g_radio;
    if (!t.pressing)
        return;
    DispCtrlRecord& p = t.pressed ? *t.pressed : r;
    bool inside = PointInClient(p, lParam);
    if (inside && p.focusMark) {
        // The group is released before this radio button is switched on, so the release cannot
        // undo the new state. Clicking one that is already checked leaves it on and reports it
        // again.
        Host().ReleaseRadioGroup(p);
        p.state = kStateOn;
        SendStateNotification(p);
    } else {
        UndoPress(p);
    }
    Redraw(p);
    ReleaseCapture();
    t.pressing = false;
    t.pressed = nullptr;
    if (inside)
        Host().FocusCheckedRadio(&p);
}

// Serves check box and radio button alike; t is the interaction record shared by all controls of
// the kind, so creating another one resets it.
LRESULT ToggleWndProc(ToggleInteraction& t, int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        t = ToggleInteraction{};
        DispCtrlRecord* r = OnCreate(window, kind);
        if (!r)
            return -1;
        r->align = r->rtl ? 2 : 0;
        return 0;
    }
    DispCtrlRecord* r = Host().FindByWindow(window);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kind);
    switch (message) {
    case WM_PAINT:
        OnPaint(window, kind == kKindRadio ? 1 : 0);
        return 0;
    case WM_SETFOCUS:
        Host().SetFocusMark(window);
        return 0;
    case WM_MOUSEMOVE:
        if (t.armTracking) {
            TrackMouseHover(window);
            t.armTracking = false;
        }
        // Only plain on and off turn into hover, which leaves disabled and held controls alone.
        if (!t.pressing && PointInClient(*r, lParam) && (r->state == kStateOff || r->state == kStateOn)) {
            r->state = r->state == kStateOff ? kStateOffHover : kStateOnHover;
            r->enable = true;
            Redraw(*r);
        }
        return 0;
    case WM_MOUSELEAVE:
        t.armTracking = true;
        if (!t.pressing && (r->state == kStateOffHover || r->state == kStateOnHover)) {
            r->state = r->state == kStateOffHover ? kStateOff : kStateOn;
            Redraw(*r);
        }
        return 0;
    case WM_LBUTTONDOWN:
        ToggleMouseDown(t, *r, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (kind == kKindCheckBox)
            CheckMouseUp(*r, lParam);
        else
            RadioMouseUp(*r, lParam);
        return 0;
    case WM_KEYDOWN:
        if (!t.keyDownSeen) {
            t.keyDownSeen = true;
            Host().KeyDown(wParam);
        }
        return 0;
    case WM_KEYUP: {
        // The flag is copied and cleared before the host runs, as handling the key may rebuild the
        // screen. A key-up whose key-down went elsewhere is not passed on.
        bool seen = t.keyDownSeen;
        t.keyDownSeen = false;
        if (seen)
            Host().KeyUp(wParam);
        return 0;
    }
    default:
        return ControlWindowTail(window, message, wParam, lParam, kind);
    }
}

}  // namespace

LRESULT CALLBACK ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        g_button = ButtonInteraction{};
        DispCtrlRecord* r = OnCreate(window, kKindButton);
        if (!r)
            return -1;
        // The first picture is drawn here, once OnCreate has provided buffer and images.
        DrawButton(*r);
        return 0;
    }
    DispCtrlRecord* r = Host().FindByWindow(window);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindButton);
    switch (message) {
    case WM_PAINT:
        g_button.firstPaintPending = false;
        OnPaint(window, 0);
        return 0;
    case WM_SETFOCUS:
        Host().SetFocusMark(window);
        return 0;
    case WM_MOUSEMOVE:
        if (g_button.armTracking) {
            TrackMouseHover(window);
            g_button.armTracking = false;
        }
        if (!g_button.pressing && PointInClient(*r, lParam) && r->state == kStateOff) {
            r->state = kStateOffHover;
            Redraw(*r);
        }
        return 0;
    case WM_MOUSELEAVE:
        g_button.armTracking = true;
        if (!g_button.pressing && r->state == kStateOffHover) {
            r->state = kStateOff;
            Redraw(*r);
        }
        return 0;
    case WM_LBUTTONDOWN:
        ButtonMouseDown(*r, lParam);
        return 0;
    case WM_LBUTTONUP:
        ButtonMouseUp(*r, lParam);
        return 0;
    case WM_KEYDOWN:
        ButtonKeyDown(*r, wParam);
        return 0;
    case WM_KEYUP:
        ButtonKeyUp(*r, wParam);
        return 0;
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindButton);
    }
}

LRESULT CALLBACK CheckWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ToggleWndProc(g_check, kKindCheckBox, w, m, wp, lp); }
LRESULT CALLBACK RadioWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ToggleWndProc(g_radio, kKindRadio, w, m, wp, lp); }


// Drops the pointer to a record about to go away. The button's interaction is reset whole, so
// button input waits for the next paint; the toggles lose only the press.
void ForgetPress(const DispCtrlRecord& r)
{
    if (g_button.pressed == &r)
        g_button = ButtonInteraction{};
    if (g_check.pressed == &r)
        g_check.pressed = nullptr, g_check.pressing = false;
    if (g_radio.pressed == &r)
        g_radio.pressed = nullptr, g_radio.pressing = false;
}

}  // namespace controls::buttons

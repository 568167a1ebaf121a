// Screen order is pane order, then control order within a pane, wrapping at both ends.
#include "ctrl_table.h"
#include <imm.h>
#include <cwchar>
#include <utility>
#include "engine_bridge.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "screen_syntax.h"
#include "shell_log.h"
#include "shell_state.h"

namespace shell {

const KindOps* TextKindOps();
const KindOps* ButtonKindOps();
const KindOps* RadioKindOps();
const KindOps* CheckBoxKindOps();

// Linear search over the four tables of operations. A kind without one gives null, which callers
// must test before using the result.
const KindOps* FindKindOps(int kind)
{
    const KindOps* all[] = {TextKindOps(), ButtonKindOps(), RadioKindOps(), CheckBoxKindOps()};
    for (const KindOps* ops : all)
        if (ops->kind == kind)
            return ops;
    return nullptr;
}

namespace {

DispCtrlRecord* g_creating[256] = {};

bool IsStandardKind(int kind)
{
    // Relies on the kind constants from kKindListBox to kKindEditBox being consecutive; a new kind
    // numbered between them becomes a standard control here.
    return (kind >= kKindListBox && kind <= kKindEditBox) || kind == kKindListView;
}

bool IsSkinKind(int kind)
{
    return kind == kKindButton || kind == kKindRadio || kind == kKindCheckBox;
}

// Goes to the last pane, then back over panes without controls, and returns the last record of the
// first pane that has one. Null when no pane has a control.
DispCtrlRecord* LastDispCtrl()
{
    PainRecord* pane = Shell().panes;
    if (!pane)
        return nullptr;
    while (pane->next)
        pane = pane->next;
    for (; pane; pane = pane->prev) {
        DispCtrlRecord* record = pane->first;
        if (!record)
            continue;
        while (record->next)
            record = record->next;
        return record;
    }
    return nullptr;
}

// Visits the records in screen order and cannot be stopped early, so the searches below test
// `found` themselves to keep the first match. The callback must not free the record it is given,
// because its `next` is read afterwards.
template <typename Fn>
void ForEachCtrl(Fn fn)
{
    for (PainRecord* pane = Shell().panes; pane; pane = pane->next)
        for (DispCtrlRecord* r = pane->first; r; r = r->next)
            fn(*r);
}

// Answers 0 for a single focusable control too: callers use the result as "is there somewhere else
// to go".
int CountFocusable()
{
    int count = 0;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (GetFocusKind(r))
            ++count;
    });
    return count < 2 ? 0 : count;
}

void RedrawAndInvalidate(DispCtrlRecord& record)
{
    // Standard controls are left alone; only the other kinds are drawn through the table of
    // operations.
    if (IsStandardKind(record.kind))
        return;
    RedrawDispCtrl(record);
    InvalidateCtrl(record);
}

void MoveFocus(DispCtrlRecord* target)
{
    if (target && target->window)
        SetFocus(target->window);
}

// Arrow keys stay inside the pane and do not wrap: at the last focusable control of a pane, a
// forward arrow does nothing. Compare WalkFocus, which crosses panes.
void ArrowMove(DispCtrlRecord* current, bool forward)
{
    if (!CountFocusable())
        return;
    DispCtrlRecord* r = forward ? current->next : current->prev;
    for (; r; r = forward ? r->next : r->prev)
        if (GetFocusKind(*r))
            break;
    if (!r)
        return;
    // The control that is left is redrawn after the focus has moved, so that it is drawn in its
    // new state.
    DispCtrlRecord* before = current;
    MoveFocus(r);
    RedrawAndInvalidate(*before);
}

// Moves the focus for Tab through the whole screen, wrapping at the ends. The walk stops when it
// comes back to `current`, so with no suitable target the focus stays where it is.
void WalkFocus(DispCtrlRecord* current, bool forward)
{
    if (!current || !CountFocusable())
        return;
    for (DispCtrlRecord* r = forward ? NextInScreen(current) : PrevInScreen(current); r && r != current;
         r = forward ? NextInScreen(r) : PrevInScreen(r)) {
        if (!GetFocusKind(*r))
            continue;
        // From a radio button, Tab passes over all other radio buttons; those are reached with the
        // arrow keys.
        if (current->kind == kKindRadio && r->kind == kKindRadio)
            continue;
        // Entering another pane at a radio button goes to the checked one of that pane, not to the
        // one that happens to come first in the walk.
        if (r->kind == kKindRadio && r->pane != current->pane) {
            FocusCheckedRadio(r);
            return;
        }
        MoveFocus(r);
        return;
    }
}

bool IsArrow(WPARAM key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

void HandleArrow(DispCtrlRecord* current, WPARAM key)
{
    bool forward = key == VK_DOWN || key == VK_RIGHT;
    // In a right-to-left control the left arrow goes forward. Up and down keep their meaning.
    if ((key == VK_LEFT || key == VK_RIGHT) && current->rtl)
        forward = !forward;
    ArrowMove(current, forward);
}

// PtInRect leaves out the right and bottom edges, so the inner rectangle must end before the outer
// one: with an outer right edge of 50, an inner right edge of 49 is inside and 50 is not.
bool Inside(const RECT& inner, const RECT& outer)
{
    POINT corners[] = {{inner.left, inner.top}, {inner.right, inner.top},
                       {inner.left, inner.bottom}, {inner.right, inner.bottom}};
    for (POINT p : corners)
        if (!PtInRect(&outer, p))
            return false;
    return true;
}

// Finds the first control in screen order, other than the record itself, whose area encloses it.
// With nested enclosing controls the earlier one wins, not the smaller one.
const DispCtrlRecord* ContainingOfKind(const DispCtrlRecord& record, int kind)
{
    const DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!found && r.kind == kind && &r != &record && Inside(record.area, r.area))
            found = &r;
    });
    return found;
}

}  // namespace

void SetCreatingRecord(int kind, DispCtrlRecord* record)
{
    // One slot for each kind, shared by all controls of that kind: a second call replaces the
    // first record. The mask keeps the index within the 256 slots.
    g_creating[kind & 0xFF] = record;
}

DispCtrlRecord* CreatingRecord(int kind)
{
    return g_creating[kind & 0xFF];
}

DispCtrlRecord* FirstDispCtrl()
{
    for (PainRecord* pane = Shell().panes; pane; pane = pane->next)
        if (pane->first)
            return pane->first;
    return nullptr;
}

// Null starts at the first control, and the last control is followed by the first. Panes without
// controls are skipped. On a screen with one control the result is that control itself, so loops
// must compare with their starting record.
DispCtrlRecord* NextInScreen(DispCtrlRecord* record)
{
    if (!record)
        return FirstDispCtrl();
    if (record->next)
        return record->next;
    for (PainRecord* pane = record->pane ? record->pane->next : nullptr; pane; pane = pane->next)
        if (pane->first)
            return pane->first;
    return FirstDispCtrl();
}

// The mirror of NextInScreen. Panes link only to their first record, so the end of an earlier pane
// is found by walking its list.
DispCtrlRecord* PrevInScreen(DispCtrlRecord* record)
{
    if (!record)
        return LastDispCtrl();
    if (record->prev)
        return record->prev;
    for (PainRecord* pane = record->pane ? record->pane->prev : nullptr; pane; pane = pane->prev) {
        DispCtrlRecord* r = pane->first;
        if (!r)
            continue;
        while (r->next)
            r = r->next;
        return r;
    }
    return LastDispCtrl();
}

DispCtrlRecord* FindDispCtrl(HWND window, int id)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        // Only the low 16 bits of the id are compared, as many as WM_COMMAND carries in its
        // wParam.
        if (!found && r.window == window && LOWORD(r.id) == LOWORD(id))
            found = &r;
    });
    return found;
}

DispCtrlRecord* FindDispCtrlByHwnd(HWND window)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        // Records without a window hold null; the test keeps a null argument from matching one of
        // them.
        if (!found && window && r.window == window)
            found = &r;
    });
    return found;
}

// Searches behind `after`, or from the start when it is null, and does not wrap. Hidden controls
// are passed over. If `after` is not in the table, nothing is found.
DispCtrlRecord* FindNextDispCtrlOfKind(DispCtrlRecord* after, int kind)
{
    bool passed = after == nullptr;
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (found)
            return;
        if (!passed) {
            passed = &r == after;
            return;
        }
        if (r.kind == kind && r.visible)
            found = &r;
    });
    return found;
}

HWND GetAnimationCtrlWindow()
{
    DispCtrlRecord* r = FindNextDispCtrlOfKind(nullptr, kKindAnimation);
    return r ? r->window : nullptr;
}

// Releases what the control owns and returns its successor, read before the record can be deleted.
// The record is not unlinked from its pane: a caller that frees it must also drop or repair the
// list, as FreeDispCtrlTable does by discarding the whole pane.
DispCtrlRecord* DestroyDispCtrl(DispCtrlRecord* record, bool freeRecord)
{
    DispCtrlRecord* next = record->next;
    if (const KindOps* ops = FindKindOps(record->kind))
        ops->destroy(*record);
    // Comes after the destroy operation because Windows refuses to unregister a class that still
    // has windows. An empty name means that no class was registered for this control.
    if (record->className[0])
        UnregisterClassW(record->className, Shell().instance);
    record->className[0] = L'\0';
    record->text.reset();
    if (freeRecord)
        delete record;
    return next;
}

void FreeDispCtrlTable()
{
    ShellState& s = Shell();
    // Destroying a window sends messages whose handlers walk the table: take the panes out of
    // the table first so that no handler meets a record that is already freed.
    PainRecord* panes = std::exchange(s.panes, nullptr);
    s.paneCount = 0;
    for (PainRecord* pane = panes; pane;) {
        for (DispCtrlRecord* r = pane->first; r;)
            r = DestroyDispCtrl(r, true);
        PainRecord* next = pane->next;
        delete pane;
        pane = next;
    }
    // The background's bitmap is looked up by file name, so it is released before the record is
    // reset.
    if (s.images && !s.background.file.empty())
        s.images->DeleteTergetBmpDC(s.background.file.c_str());
    InitDispCtrlRecord(s.background);
    s.panes = nullptr;
    s.paneCount = 0;
}

// The result tells whether the kind is one of those drawn here, not whether anything was drawn: a
// listed kind without operations still gives 1.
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
    default:
        return 0;
    }
}

void InvalidateCtrl(const DispCtrlRecord& record)
{
    // FALSE leaves the background unerased, which avoids a flash before the control is painted
    // again.
    if (record.window)
        InvalidateRect(record.window, &record.client, FALSE);
}

// Chooses what shows behind a control. Inside a frame it is a solid colour: that of an enclosing
// colour area, or white without one. Inside a colour area alone it is that area's colour.
// Otherwise the matching part of the screen's background picture is copied, and nothing is painted
// when there is none.
void PaintCtrlBackground(const DispCtrlRecord& record, HDC dc)
{
    bool haveColour = false;
    COLORREF colour = RGB(255, 255, 255);
    const DispCtrlRecord* bg = ContainingOfKind(record, kKindBgColor);
    if (ContainingOfKind(record, kKindFrame)) {
        haveColour = true;
        if (bg)
            colour = bg->bgWindowColor;
    } else if (bg) {
        haveColour = true;
        colour = bg->bgWindowColor;
    }
    const RECT& p = record.paint;
    if (haveColour) {
        GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
        GdiObject<HPEN> pen(CreatePen(PS_DOT, 1, colour));
        SelectedObject b(dc, brush.get());
        SelectedObject pn(dc, pen.get());
        // Rectangle leaves out the right and bottom edges, hence the + 1. The pen has the brush's
        // colour, so no outline shows.
        Rectangle(dc, p.left, p.top, p.right + 1, p.bottom + 1);
        return;
    }
    const ShellState& s = Shell();
    if (!s.backDC)
        return;
    // The control's area is in the coordinates of the background picture, while its own DC starts
    // at 0,0.
    BitBlt(dc, 0, 0, record.client.right + 1, record.client.bottom + 1, s.backDC, record.area.left,
           record.area.top, SRCCOPY);
}

// 0 means that the control cannot take the focus: it is hidden, in state 2 or 3, or of another
// kind. 1 stands for a skinned control and 2 for a standard one.
int GetFocusKind(const DispCtrlRecord& record)
{
    if (!record.visible || record.state == 2 || record.state == 3)
        return 0;
    if (IsSkinKind(record.kind))
        return 1;
    if (IsStandardKind(record.kind))
        return 2;
    return 0;
}

DispCtrlRecord* GetFocusDispCtrl()
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!found && r.focusMark)
            found = &r;
    });
    return found;
}

// A mark on a standard control stays. Otherwise the mark is removed and the control redrawn
// without it.
void ClearFocusMarks()
{
    DispCtrlRecord* marked = GetFocusDispCtrl();
    if (!marked || IsStandardKind(marked->kind))
        return;
    marked->focusMark = false;
    RedrawDispCtrl(*marked);
    if (marked->window)
        InvalidateRect(marked->window, &marked->paint, FALSE);
}

// Moves the focus mark only; the keyboard focus is the business of MoveFocus. Old marks go first,
// so at most one skinned control is marked afterwards. A window that is unknown or belongs to a
// standard control takes the marks away and sets none.
void SetFocusMarkByHwnd(HWND window)
{
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (r.focusMark && r.window != window) {
            r.focusMark = false;
            RedrawAndInvalidate(r);
        }
    });
    DispCtrlRecord* r = FindDispCtrlByHwnd(window);
    if (!r || IsStandardKind(r->kind))
        return;
    r->focusMark = true;
    RedrawAndInvalidate(*r);
}

// Puts mark and focus on the checked radio button of the pane, state 1 or 4, if it is enabled and
// has a window. Without such a one the given radio button itself is used.
void FocusCheckedRadio(DispCtrlRecord* radio)
{
    if (!radio)
        return;
    DispCtrlRecord* target = radio;
    for (DispCtrlRecord* r = radio->pane ? radio->pane->first : nullptr; r; r = r->next)
        if (r->kind == kKindRadio && (r->state == 1 || r->state == 4) && r->enable && r->window) {
            target = r;
            break;
        }
    SetFocusMarkByHwnd(target->window);
    MoveFocus(target);
}

void FocusNextCtrl(DispCtrlRecord* current) { WalkFocus(current, true); }
void FocusPrevCtrl(DispCtrlRecord* current) { WalkFocus(current, false); }

// Looks backwards, wrapping, for another control that can take the focus. If there is none, the
// focus is not moved.
void FocusAwayFromCtrl(DispCtrlRecord* record)
{
    for (DispCtrlRecord* r = PrevInScreen(record); r && r != record; r = PrevInScreen(r))
        if (GetFocusKind(*r)) {
            MoveFocus(r);
            return;
        }
}

// Takes the section name from the shared name buffer and ignores case. All other marks are cleared
// even when no control has that name; only the result then tells the caller that nothing was
// focused.
bool SetFocusByName()
{
    ShellState& s = Shell();
    DispCtrlRecord* target = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!target && _wcsicmp(r.section.c_str(), s.nameBuffer) == 0)
            target = &r;
    });
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (&r != target && r.focusMark) {
            r.focusMark = false;
            RedrawAndInvalidate(r);
        }
    });
    if (!target)
        return false;
    target->focusMark = true;
    RedrawAndInvalidate(*target);
    MoveFocus(target);
    return true;
}

// First half of a key press: 1 means the key was used. Return and Space only show the control as
// pressed or enabled here; the change of state, the notification and the focus moves for Tab and
// arrows wait for OnCtrlKeyUp.
int OnCtrlKeyDown(WPARAM key)
{
    if (key != VK_TAB && key != VK_RETURN && key != VK_SPACE && !IsArrow(key))
        return 0;
    DispCtrlRecord* r = GetFocusDispCtrl();
    if (!r)
        return 0;
    if (key != VK_RETURN && key != VK_SPACE)
        return 1;
    if (r->kind == kKindButton) {
        r->state = 1;
    } else if (r->kind == kKindRadio || r->kind == kKindCheckBox) {
        r->enable = true;
    }
    RedrawAndInvalidate(*r);
    return 1;
}

int OnCtrlKeyUp(WPARAM key)
{
    DispCtrlRecord* r = GetFocusDispCtrl();
    if (!r)
        return 0;
    if (key == VK_TAB) {
        if (GetKeyState(VK_SHIFT) < 0)
            FocusPrevCtrl(r);
        else
            FocusNextCtrl(r);
        return 1;
    }
    if (IsArrow(key)) {
        HandleArrow(r, key);
        return 1;
    }
    if (key != VK_RETURN && key != VK_SPACE)
        return 0;
    // Indexed by the present state: 0 and 1 change places, as do 4 and 5, and the other states
    // stay as they are.
    static const int kToggle[8] = {1, 0, 2, 3, 5, 4, 6, 7};
    switch (r->kind) {
    case kKindButton:
        // The button was not pressed by a key down that reached it, for example when the focus
        // arrived while the key was held. The key is used up without a notification.
        if (r->state != 1)
            return 1;
        r->state = 0;
        break;
    case kKindRadio:
        // Must run before this button is set. ReleaseRadioGroup stops at the first checked button,
        // so if this one were already checked and came first in the pane, the old choice would
        // stay checked as well.
        ReleaseRadioGroup(*r);
        r->state = 1;
        break;
    case kKindCheckBox:
        if (r->state >= 0 && r->state < 8)
            r->state = kToggle[r->state];
        break;
    default:
        return 1;
    }
    if (r->window && IsWindowVisible(r->window))
        SendStateNotification(*r);
    RedrawAndInvalidate(*r);
    return 1;
}

void ReleasePushedButtons()
{
    ForEachCtrl([&](DispCtrlRecord& r) {
        // A button that holds the focus mark is left pressed, since its key up has still to find
        // state 1.
        if (r.kind == kKindButton && r.state == 1 && !r.focusMark) {
            r.state = 0;
            RedrawAndInvalidate(r);
        }
    });
}

// Unchecks the pane's checked radio button unless it is the given one. It ends at the first
// checked button and so relies on there being at most one in a pane.
void ReleaseRadioGroup(DispCtrlRecord& radio)
{
    for (DispCtrlRecord* r = radio.pane ? radio.pane->first : nullptr; r; r = r->next)
        if (r->kind == kKindRadio && (r->state == 1 || r->state == 4)) {
            if (r != &radio) {
                r->state = 0;
                RedrawAndInvalidate(*r);
            }
            return;
        }
}

// Throws away the keyboard and mouse messages waiting in this thread's queue, so that input made
// earlier does not act on what comes next.
void FlushInputMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void SendStateNotification(const DispCtrlRecord& record)
{
    SendMessageW(Shell().mainWindow, WM_COMMAND, MAKEWPARAM(record.id, DCN_STATE_CODE),
                 reinterpret_cast<LPARAM>(record.window));
}

int GetDispCtrlText(HWND window, int kind, wchar_t* buffer, int size)
{
    DispCtrlRecord* r = FindDispCtrlByHwnd(window);
    if (!r || r->kind != kind || !r->text || !buffer || size <= 0)
        return 0;
    const std::wstring& text = r->text->text;
    int length = static_cast<int>(text.size());
    // The size includes the terminating null: "Hello" into a buffer of 4 gives "Hel" and the
    // result 3.
    int copied = length < size ? length : size - 1;
    wmemcpy(buffer, text.c_str(), copied);
    buffer[copied] = L'\0';
    return copied & 0xFFFF;
}

int SetDispCtrlText(HWND window, int kind, const wchar_t* text)
{
    DispCtrlRecord* r = FindDispCtrlByHwnd(window);
    if (!r || r->kind != kind || !r->text || !text)
        return 0;
    r->text->text = engine::Expand(text);
    if (r->text->text.empty())
        return 0;
    InvalidateRect(window, &r->client, TRUE);
    return 1;
}

// Shared handling for the control window procedures. Messages not listed here get 0 without
// DefWindowProcW, so a window procedure must itself pass on those that need the system's default
// handling.
LRESULT DispCtrlDefProc(UINT message, HWND window, WPARAM wParam, LPARAM lParam, int kind)
{
    const ShellState& s = Shell();
    switch (message) {
    case WM_SETTEXT:
        return SetDispCtrlText(window, kind, reinterpret_cast<const wchar_t*>(lParam));
    case WM_GETTEXT:
        return GetDispCtrlText(window, kind, reinterpret_cast<wchar_t*>(lParam), static_cast<int>(wParam));
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_SPACE || wParam == VK_F4)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam for itself; they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MINIMIZE)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return s.imeCtrl ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_COMPOSITION:
        if (!s.imeCtrl)
            return DefWindowProcW(window, message, wParam, lParam);
        if (HIMC imc = ImmGetContext(window)) {
            // Discards the composition in progress, so that no half-typed text reaches the
            // control.
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            ImmReleaseContext(window, imc);
        }
        return 0;
    case WM_IME_SETCONTEXT:
        // Clears the flags that let the input method show its composition, guide and candidate
        // windows; the default handling still runs with the rest.
        if (s.imeCtrl)
            lParam &= 0x3FFFFFF0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_NOTIFY:
        if (!s.imeCtrl || wParam < 1 || wParam > 5)
            return DefWindowProcW(window, message, wParam, lParam);
        if (wParam == IMN_OPENSTATUSWINDOW)
            SendMessageW(ImmGetDefaultIMEWnd(window), WM_IME_CONTROL, IMC_CLOSESTATUSWINDOW, 0);
        return 0;
    default:
        return 0;
    }
}

// Fills in all but cursor, brush and class name, which the caller must have set in the
// description.
bool RegisterSkinClass(WNDPROC proc, UINT style, WNDCLASSEXW& description)
{
    description.cbSize = sizeof(description);
    description.style = style;
    description.lpfnWndProc = proc;
    description.cbClsExtra = 0;
    description.cbWndExtra = 0;
    description.hInstance = Shell().instance;
    return RegisterClassExW(&description) != 0;
}

// Gives each control a window class of its own, numbered by a counter that goes up even when
// registration fails.
bool RegisterCtrlClass(DispCtrlRecord& record, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush)
{
    wchar_t name[128];
    int written = _snwprintf(name, _countof(name), L"Druvex Child-window%d", Shell().classCounter++);
    if (written < 0 || written >= static_cast<int>(_countof(name)))
        return false;
    WNDCLASSEXW wc{};
    wc.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    if (!RegisterSkinClass(proc, style, wc))
        return false;
    // Stored only after success, because DestroyDispCtrl unregisters whatever name it finds in the
    // record.
    wcscpy(record.className, name);
    return true;
}

void TrackMouseHover(HWND window)
{
    using TrackFn = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);
    static TrackFn track = reinterpret_cast<TrackFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"User32.DLL"), "TrackMouseEvent")));
    if (!track)
        return;
    // Windows drops the request once it has been answered by a hover or leave message, so it has
    // to be made again for the next one.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
    track(&tme);
}

// Right-to-left reading is switched on for this one call, and the DC's own alignment is put back
// afterwards.
int DrawTextRtl(HDC dc, bool rtl, const wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    UINT oldAlign = 0;
    if (rtl)
        oldAlign = SetTextAlign(dc, GetTextAlign(dc) | TA_RTLREADING);
    int result = DrawTextExW(dc, const_cast<wchar_t*>(text), count, rect, format, params);
    if (rtl)
        SetTextAlign(dc, oldAlign);
    return result;
}

void InitLogFont(int points, bool smoothing, LOGFONTW& font, bool bold)
{
    font = LOGFONTW{};
    // Negative means character height without internal leading. The scale is fixed at 96 dots per
    // inch: 12 points give -16. 0 points leave the height to the font mapper.
    font.lfHeight = points ? -MulDiv(points, 96, 72) : 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfQuality = smoothing ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
}

int ShowMessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption)
{
    if (engine::GetVarInt(L"RTLREADING") == 1)
        style |= MB_RTLREADING | MB_RIGHT;
    return MessageBoxW(owner, text, caption, style);
}

bool IsQueryCancelAutoPlay(UINT message)
{
    static UINT registered = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    // Registration gives 0 on failure, and 0 is also a valid message number (WM_NULL), hence the
    // second test.
    return message == registered && registered != 0;
}

void GetCtrlClientRect(DispCtrlRecord& record)
{
    record.paint = RECT{0, 0, record.area.right - record.area.left, record.area.bottom - record.area.top};
}

void ClearWindowFlags()
{
    // The entries are emptied but kept, and SetWindowFlag fills them again.
    for (auto& entry : Shell().destroying)
        entry = {nullptr, 0};
}

// Uses the first free entry, one with a null window. In a full list it adds 20 and takes the first
// new one: a list of 20 grows to 40 and entry 20 is used. If memory runs out the window stays
// without a flag.
void SetWindowFlag(HWND window)
{
    auto& list = Shell().destroying;
    for (auto& entry : list)
        if (!entry.first) {
            entry = {window, 1};
            return;
        }
    try {
        list.resize(list.size() + 20, {nullptr, 0});
        list[list.size() - 20] = {window, 1};
    } catch (...) {
    }
}

int GetWindowFlag(HWND window)
{
    for (const auto& entry : Shell().destroying)
        if (entry.first == window)
            return entry.second;
    return 0;
}

// 4 is NT up to version 4 and 5 is NT above it; 1, 2 and 3 are Windows 95, 98 and Me; 0 is
// unknown.
int GetOsFamily()
{
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info))
        return 0;
#pragma GCC diagnostic pop
    // Windows 95, 98 and Me repeat the version in the upper half of the build number, 4.10 giving
    // 0x040A0000 and more. NT builds are small numbers such as 2600, far below the limit.
    if (info.dwBuildNumber < 0x4000000)
        return info.dwMajorVersion > 4 ? 5 : 4;
    if (info.dwMajorVersion > 4)
        return 3;
    if (((info.dwBuildNumber >> 24) & 0xFF) != 4)
        return 0;
    if (info.dwMinorVersion < 10)
        return 1;
    return info.dwMinorVersion < 90 ? 2 : 3;
}

// 1 means UTF-16 big-endian, 2 little-endian, 0 neither recognised. A byte order mark decides
// first; without one, the first carriage return found as a 16-bit unit does. Only even offsets are
// tried, so that halves of two neighbouring characters are not taken for one.
int DetectTextEncoding(const BYTE* bytes, size_t length)
{
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return 1;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return 2;
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (bytes[i] == 0x00 && bytes[i + 1] == 0x0D)
            return 1;
        if (bytes[i] == 0x0D && bytes[i + 1] == 0x00)
            return 2;
    }
    return 0;
}

void CreateBackBuffer(DispCtrlRecord& record, int width, int height)
{
    record.backDC = CreateCompatibleDC(record.windowDC);
    if (!record.backDC)
        return;
    SetMapMode(record.backDC, GetMapMode(record.windowDC));
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too. Sizes of 0 or less become 1.
    record.backBitmap = CreateCompatibleBitmap(record.windowDC, width > 0 ? width : 1, height > 0 ? height : 1);
    record.backOldBitmap = SelectObject(record.backDC, record.backBitmap);
}

// Undoes CreateBackBuffer and also gives back the window's DC. The old bitmap is selected again
// first, because a selected one cannot be deleted. The fields end as null, so a second call finds
// nothing to release.
void ReleaseBackBuffer(DispCtrlRecord& record)
{
    if (record.backDC) {
        if (record.backOldBitmap)
            SelectObject(record.backDC, record.backOldBitmap);
        DeleteDC(record.backDC);
    }
    if (record.backBitmap)
        DeleteObject(record.backBitmap);
    if (record.windowDC && record.window)
        ReleaseDC(record.window, record.windowDC);
    record.backDC = nullptr;
    record.backBitmap = nullptr;
    record.backOldBitmap = nullptr;
    record.windowDC = nullptr;
}

}  // namespace shell

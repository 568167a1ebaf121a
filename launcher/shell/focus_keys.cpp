// Keyboard focus and the key rules of the screen: Tab walks the focusable controls in screen
// order (a radio group is one stop), the arrows move within a pane, Enter and Space press.
#include "focus_keys.h"

#include <richedit.h>
#include <cwchar>

#include "control_kinds.h"
#include "control_window.h"
#include "ctrl_table.h"
#include "standard_ctrl.h"

namespace shell {

using namespace controls;

namespace {

struct FocusState {
    HWND pending = nullptr;
    HWND last = nullptr;
    bool standardCtrlPresent = false;
};

FocusState& Focus()
{
    static FocusState focus;
    return focus;
}

// What Enter or Space makes of a check box's state: on and off swap, the disabled and held
// states stay.
const int kToggledState[kControlStateCount] = {
    kStateOn, kStateOff, kStateDisabledOff, kStateDisabledOn, kStateOffHover, kStateOnHover, kStateOnHeld, kStateOffHeld,
};

// A lone focusable control counts as 0, so callers treat "nowhere else to go" the same as "nothing
// to focus".
int CountFocusable()
{
    int count = 0;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (GetFocusKind(r))
            ++count;
    });
    return count < 2 ? 0 : count;
}

// Does nothing for standard kinds, so callers may pass a record without checking its kind first.
void RedrawAndInvalidate(DispCtrlRecord& record)
{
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

// Follows the next or prev links to the nearest focusable control and stops at the end of the
// chain without wrapping. The control left behind is redrawn after the focus has moved, so that it
// is painted in its new state.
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
    DispCtrlRecord* before = current;
    MoveFocus(r);
    RedrawAndInvalidate(*before);
}

// Moves to the nearest focusable control in screen order. The loop ends when the walk runs out or
// comes back to its start, so with no candidate the focus stays put.
void WalkFocus(DispCtrlRecord* current, bool forward)
{
    if (!current || !CountFocusable())
        return;
    for (DispCtrlRecord* r = forward ? NextInScreen(current) : PrevInScreen(current); r && r != current;
         r = forward ? NextInScreen(r) : PrevInScreen(r)) {
        if (!GetFocusKind(*r))
            continue;
        // Starting from a radio button, other radio buttons are passed over, so Tab leaves the
        // group instead of stepping through it.
        if (current->kind == kKindRadio && r->kind == kKindRadio)
            continue;
        // Coming from another pane, the stop is the group's checked button rather than the first
        // one the walk meets.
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
    // Only Left and Right are mirrored for right-to-left controls: there Left goes forward to the
    // next control, while Up and Down keep their direction.
    if ((key == VK_LEFT || key == VK_RIGHT) && current->rtl)
        forward = !forward;
    ArrowMove(current, forward);
}

}  // namespace

int GetFocusKind(const DispCtrlRecord& record)
{
    if (!record.visible || IsDisabledState(record.state))
        return 0;
    if (IsSkinKind(record.kind))
        return 1;
    if (IsStandardKind(record.kind))
        return 2;
    return 0;
}

namespace {

// The flag counts even when the child lacks the real keyboard focus, so a control remains the
// holder while another window is active.
bool HoldsStandardFocus(const DispCtrlRecord& r)
{
    if (GetFocusKind(r) != 2)
        return false;
    const StandardCtrlData* data = StandardData(r);
    return data && (data->focus || (data->child && GetFocus() == data->child));
}

}  // namespace

DispCtrlRecord* GetFocusDispCtrl()
{
    return FindFocusHolder(nullptr);
}

DispCtrlRecord* FindFocusHolder(const DispCtrlRecord* except)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        // The walk has no early exit, so the test of found is what keeps the first match rather
        // than the last.
        if (!found && &r != except && (r.focusMark || HoldsStandardFocus(r)))
            found = &r;
    });
    return found;
}

namespace {

DispCtrlRecord* MarkedCtrl()
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!found && r.focusMark)
            found = &r;
    });
    return found;
}

void ClearAllStandardFocus()
{
    ForEachCtrl([](DispCtrlRecord& r) { SetStandardFocusFlag(r, false); });
}

}  // namespace

void ClearFocusMarks()
{
    DispCtrlRecord* marked = MarkedCtrl();
    if (!marked) {
        ClearAllStandardFocus();
        return;
    }
    // A marked standard control ends the call with its mark and flags unchanged.
    if (IsStandardKind(marked->kind))
        return;
    marked->focusMark = false;
    RedrawDispCtrl(*marked);
    if (marked->window)
        InvalidateRect(marked->window, &marked->paint, FALSE);
}

void ResetFocusState()
{
    Focus() = FocusState();
}

void SetPendingFocus(HWND window)
{
    Focus().pending = window;
}

// Clears the handle from both places it may be held, so that OnMainWindowFocus and
// RestoreStandardButtonFocus no longer hand the focus to it.
void ForgetFocusWindow(HWND window)
{
    FocusState& f = Focus();
    if (f.pending == window)
        f.pending = nullptr;
    if (f.last == window)
        f.last = nullptr;
}

HWND LastFocusWindow()
{
    return Focus().last;
}

void SetLastFocusWindow(HWND window)
{
    Focus().last = window;
}

void SetStandardCtrlPresent(bool present)
{
    Focus().standardCtrlPresent = present;
}

void OnMainWindowFocus()
{
    FocusState& f = Focus();
    if (f.pending) {
        f.last = f.pending;
        // Cleared before SetFocus, which sends its messages at once: a handler that gets back here
        // finds nothing pending and cannot hand the same window on twice.
        f.pending = nullptr;
        SetFocus(f.last);
    } else if (f.standardCtrlPresent) {
        if (DispCtrlRecord* r = GetFocusDispCtrl(); r && r->window)
            SetFocus(r->window);
    }
}

void RestoreStandardButtonFocus()
{
    HWND last = Focus().last;
    if (!last || MarkedCtrl())
        return;
    // The old flags go first, so that afterwards only the button found below carries one. If that
    // button is hidden or gone, no flag is left and the keyboard focus does not move.
    ClearAllStandardFocus();
    ForEachCtrl([&](DispCtrlRecord& r) {
        const StandardCtrlData* data = StandardData(r);
        if (r.kind != kKindStdButton || !r.visible || !data || data->child != last)
            return;
        SetFocus(last);
        SetStandardFocusFlag(r, true);
    });
}

int RestoreStandardCtrlFocus()
{
    if (!CurrentScreen().panes)
        return -2;
    if (MarkedCtrl())
        return 1;
    DispCtrlRecord* target = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        const StandardCtrlData* data = StandardData(r);
        // The flag alone is not enough; without a child window there is nothing to give the focus
        // to.
        if (!target && data && data->focus && data->child)
            target = &r;
    });
    if (!target)
        return -1;
    HWND child = StandardData(*target)->child;
    if (target->kind == kKindRichText) {
        // The end first, so that the caret scrolls nothing into view, then the start.
        CHARRANGE end{-1, -1};
        SendMessageW(child, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        // For rich text the owner window is sent the focus notification directly, in place of a
        // SetFocus call on the child. It goes between the two selections, so the jump to the start
        // comes last.
        SendMessageW(target->window, WM_COMMAND, MAKEWPARAM(StandardData(*target)->childId, EN_SETFOCUS),
                     reinterpret_cast<LPARAM>(child));
        CHARRANGE start{0, 0};
        SendMessageW(child, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
    } else {
        SetFocus(child);
    }
    return 2;
}

// Leaves at most the given window's control marked. Other marks are removed first, so an unknown
// window or a standard control results in no skin control being marked.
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

void FocusCheckedRadio(DispCtrlRecord* radio)
{
    if (!radio)
        return;
    // Falls back to the radio passed in when its pane has no checked button that is enabled and
    // has a window, so an unchecked group can still be entered.
    DispCtrlRecord* target = radio;
    for (DispCtrlRecord* r = radio->pane ? radio->pane->first : nullptr; r; r = r->next)
        if (r->kind == kKindRadio && IsCheckedState(r->state) && r->enable && r->window) {
            target = r;
            break;
        }
    SetFocusMarkByHwnd(target->window);
    MoveFocus(target);
}

void FocusNextCtrl(DispCtrlRecord* current) { WalkFocus(current, true); }

void FocusPrevCtrl(DispCtrlRecord* current) { WalkFocus(current, false); }

// Hands the focus to the nearest focusable control before this one in screen order. If the walk
// finds none, the focus stays where it is.
void FocusAwayFromCtrl(DispCtrlRecord* record)
{
    for (DispCtrlRecord* r = PrevInScreen(record); r && r != record; r = PrevInScreen(r))
        if (GetFocusKind(*r)) {
            MoveFocus(r);
            return;
        }
}

bool SetFocusByName(const std::wstring& section)
{
    DispCtrlRecord* target = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!target && _wcsicmp(r.section.c_str(), section.c_str()) == 0)
            target = &r;
    });
    // Runs even when the name was not found, so a failed call returns false but has still removed
    // the existing marks.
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

// Returns 1 when the key belongs to the screen's controls and 0 when the caller should deal with
// it. Tab and the arrows are only claimed here; the move itself happens in OnCtrlKeyUp.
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
        // Shows the button pushed. OnCtrlKeyUp takes this state as the sign that the press began
        // on this button.
        r->state = kStateOn;
    } else if (r->kind == kKindRadio || r->kind == kKindCheckBox) {
        r->enable = true;
    }
    RedrawAndInvalidate(*r);
    return 1;
}

// Carries out what the key means, on the control that holds the focus at the moment of release.
// The return value has the same meaning as in OnCtrlKeyDown.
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
    switch (r->kind) {
    case kKindButton:
        // A button that is not pushed ignores the release, for example when Enter went down on
        // another control and the focus moved here before it came up.
        if (r->state != kStateOn)
            return 1;
        r->state = kStateOff;
        break;
    case kKindRadio:
        // The button checked so far is switched off before this one goes on, so the group does not
        // show two at once.
        ReleaseRadioGroup(*r);
        r->state = kStateOn;
        break;
    case kKindCheckBox:
        // The state is used as an index into kToggledState, so a value outside the table is left
        // unchanged.
        if (r->state >= 0 && r->state < kControlStateCount)
            r->state = kToggledState[r->state];
        break;
    default:
        return 1;
    }
    // Comes after the state change, so the record passed on already holds the new state. A control
    // whose window is hidden sends nothing.
    if (r->window && IsWindowVisible(r->window))
        SendStateNotification(*r);
    RedrawAndInvalidate(*r);
    return 1;
}

void ReleasePushedButtons()
{
    ForEachCtrl([&](DispCtrlRecord& r) {
        // The marked button stays pushed, because OnCtrlKeyUp needs it in that state to complete a
        // key press in progress.
        if (r.kind == kKindButton && r.state == kStateOn && !r.focusMark) {
            r.state = kStateOff;
            RedrawAndInvalidate(r);
        }
    });
}

// Switches off the checked radio in the same pane and leaves the given one alone. The walk stops
// at the first checked button, so it relies on a group having no more than one.
void ReleaseRadioGroup(DispCtrlRecord& radio)
{
    for (DispCtrlRecord* r = radio.pane ? radio.pane->first : nullptr; r; r = r->next)
        if (r->kind == kKindRadio && IsCheckedState(r->state)) {
            if (r != &radio) {
                r->state = kStateOff;
                RedrawAndInvalidate(*r);
            }
            return;
        }
}

// Discards keyboard and mouse messages waiting for the calling thread's windows, so that input
// made before this point does not act on what follows. The empty loop bodies are intended, as
// PM_REMOVE does the work.
void FlushInputMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

}  // namespace shell

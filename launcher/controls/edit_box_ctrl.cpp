// The single-line edit box: every change of its text after the starting text posts the control's
// EVENT with the whole text and keeps the shared folder text (the folder browser's preselection)
// equal to it. Under [KELVOR] IMECTRL the input method's status window opens while the box has the
// focus and closes when the focus moves to another control of the launcher.
#include <windows.h>
#include <imm.h>
#include "control_host.h"
#include "control_kinds.h"
#include "engine_protocol.h"
#include "kind_window.h"
#include "standard_ctrl.h"

namespace controls {
namespace {

// Runs an edit box as a wrapper window around a standard EDIT child. The child's subclass
// procedure posts focus changes to the wrapper, which records the wanted input-method state in
// EditBoxData and applies it when a short timer fires. Text changes reach the wrapper as EN_CHANGE
// and go out through OnChange as an event and as the shared folder text. SetUpEditBox fills in the
// starting text under a flag that keeps OnChange quiet.
constexpr UINT kImeDelayMs = 200;
constexpr int kInputLimit = 150;
// Counts the terminator, so at most 259 characters of text are passed on.
constexpr int kTextLimit = 260;

struct EditBoxData : StandardCtrlData {
    bool settingUp = false;         // the starting text is being set: its change is not the user's
    bool imeOpen = false;           // asked for by the last focus change
    // Set only once the timer has opened the status window, so that a later close request leaves
    // alone a window this box did not open.
    bool imeOpenedByUs = false;
    UINT_PTR imeTimer = 0;
};

EditBoxData* Data(const DispCtrlRecord& r)
{
    return static_cast<EditBoxData*>(StandardData(r));
}

void SetUpEditBox(DispCtrlRecord& r, StandardCtrlData& data)
{
    std::wstring text = r.text ? r.text->text : std::wstring();
    EditBoxData& edit = static_cast<EditBoxData&>(data);
    // The child sends EN_CHANGE while SetWindowTextW is still running, so raising the flag around
    // that one call is enough to suppress the event.
    edit.settingUp = true;
    SetWindowTextW(data.child, text.c_str());
    edit.settingUp = false;
    Host().SetSharedFolder(text.substr(0, kTextLimit - 1));
    // The limit applies to what the user enters, not to text set by the program: a starting text
    // of 200 characters stays whole, but nothing can be added to it.
    SendMessageW(data.child, EM_LIMITTEXT, kInputLimit, 0);
}

void SetImeStatus(HWND child, bool open)
{
    SendMessageW(ImmGetDefaultIMEWnd(child), WM_IME_CONTROL, open ? IMC_OPENSTATUSWINDOW : IMC_CLOSESTATUSWINDOW, 0);
    SendMessageW(child, WM_IME_NOTIFY, open ? IMN_OPENSTATUSWINDOW : IMN_CLOSESTATUSWINDOW, 0);
}

void OnChange(DispCtrlRecord& r, EditBoxData& data)
{
    if (data.settingUp)
        return;
    wchar_t text[kTextLimit] = {};
    GetWindowTextW(data.child, text, kTextLimit);
    Host().PostEvent(r.event.c_str(), text);
    Host().SetSharedFolder(text);
    TakeStandardFocus(r);
}

void OnImeRequest(HWND wrapper, EditBoxData& data, bool open)
{
    if (!Host().ImeControl())
        return;
    // Stored before the timer starts and read when it fires. If the focus leaves and returns
    // within 200 ms, the timer finds the last request, open, rather than the one that started it.
    data.imeOpen = open;
    SendMessageW(Host().MainWindow(), WM_VIEW_IMESTATE, open ? 1 : 0, 0);
    data.imeTimer = static_cast<UINT_PTR>(Host().CurrentTimerId());
    SetTimer(wrapper, data.imeTimer, kImeDelayMs, nullptr);
}

void OnImeTimer(HWND wrapper, EditBoxData& data, WPARAM id)
{
    // A window timer repeats until it is killed; this makes the request run once.
    KillTimer(wrapper, id);
    if (!Host().ImeControl() || !ImmGetDefaultIMEWnd(data.child))
        return;
    if (data.imeOpen) {
        SetImeStatus(data.child, true);
        data.imeOpenedByUs = true;
    } else if (data.imeOpenedByUs) {
        SetImeStatus(data.child, false);
        data.imeOpenedByUs = false;
    }
}

LRESULT CALLBACK EditBoxWrapperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardWrapperBegin(window, message, wParam, lParam, kKindEditBox, r, result))
        return result;
    EditBoxData* data = Data(*r);
    // Until the child exists there is nothing to act on, so early messages get only the common
    // handling.
    if (!data || !data->child)
        return StandardWrapperTail(window, message, wParam, lParam, kKindEditBox);
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == data->child)
            OnChange(*r, *data);
        return 0;
    case WM_VIEW_EDITIME:
        OnImeRequest(window, *data, wParam != 0);
        return 0;
    case WM_TIMER:
        OnImeTimer(window, *data, wParam);
        return 0;
    default:
        return StandardWrapperTail(window, message, wParam, lParam, kKindEditBox);
    }
}

LRESULT CALLBACK EditBoxSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    bool ime = Host().ImeControl();
    // Comes before StandardSubclassMessage, which may finish the message and return. Posting
    // rather than sending lets the focus change complete before the wrapper reacts.
    if (message == WM_SETFOCUS && ime && !Host().IsDestroying(child))
        PostMessageW(GetParent(child), WM_VIEW_EDITIME, 1, 0);
    if (StandardSubclassMessage(r, child, message, wParam, lParam, {true, false}, result))
        return result;
    switch (message) {
    case WM_KILLFOCUS:
        if (ime) {
            HWND next = reinterpret_cast<HWND>(wParam);
            // Moving to another window inside the main window closes the status window at once;
            // with no next window, or one outside, only the delayed request below applies.
            if (next && IsChild(Host().MainWindow(), next))
                SetImeStatus(child, false);
            PostMessageW(GetParent(child), WM_VIEW_EDITIME, 0, 0);
        }
        break;
    case WM_CHAR:
        if (wParam == L'\t')
            return 0;
        break;
    default:
        break;
    }
    return CallPrevious(r, child, message, wParam, lParam);
}

bool CreateEditBox(DispCtrlRecord& r)
{
    DWORD exStyle = WS_EX_CLIENTEDGE | (r.rtl ? WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING | WS_EX_RIGHT : 0);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
    // Data and SetUpEditBox cast the record's data to EditBoxData unchecked, so exactly this type
    // must be in place before creation starts.
    r.data = std::make_unique<EditBoxData>();
    return CreateStandardCtrl(r,
                              {kKindEditBox, EditBoxWrapperProc, L"Druvex Stand EditBox",
                               WS_EX_CONTROLPARENT | WS_EX_TRANSPARENT, 0, true, false},
                              {L"EDIT", L"", exStyle, style, EditBoxSubclassProc, ChildIme::Never}, SetUpEditBox);
}

}  // namespace

const KindOps* EditBoxKindOps()
{
    static const KindOps ops{kKindEditBox, CreateEditBox, NoDraw, DestroyStandardCtrl};
    return &ops;
}

}  // namespace controls

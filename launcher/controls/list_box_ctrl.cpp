// The list box: the items of its TEXT list, the DEFAULT item selected at creation; every selection
// reaches the main window as DCN_SELECT, which posts the control's EVENT with the index.
#include <windows.h>
#include "control_host.h"
#include "control_kinds.h"
#include "engine_protocol.h"
#include "field_list.h"
#include "kind_window.h"
#include "standard_ctrl.h"

namespace controls {
namespace {

// Size in characters of the buffer that each item is read into, terminator included.
constexpr size_t kItemLimit = 256;

// The screen learns the preselected index at once, before any click.
void FillListBoxItems(DispCtrlRecord& r, StandardCtrlData& data)
{
    {
        // The inner block ends this object's life before the main window is notified, so the
        // notification comes after the filling is over.
        FillWithoutRedraw held(data.child);
        SendMessageW(data.child, LB_RESETCONTENT, 0, 0);
        const wchar_t* list = r.text ? r.text->text.c_str() : L"";
        int count = GetListFieldCount(list);
        // Fields count from 1 and list box indexes from 0: in a list of three, field 3 becomes
        // index 2. This holds because the style has no LBS_SORT, so items stay in list order.
        for (int n = 1; n <= count; ++n) {
            wchar_t item[kItemLimit] = {};
            GetListField(list, n, item, kItemLimit);
            SendMessageW(data.child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        // Setting the selection by message makes the list box send no LBN_SELCHANGE, which is why
        // the notification below is sent explicitly.
        SendMessageW(data.child, LB_SETCURSEL, static_cast<WPARAM>(r.listPos), 0);
    }
    NotifyMainWindow(r, DCN_SELECT);
}

void OnSelectionChange(DispCtrlRecord& r, StandardCtrlData& data)
{
    Host().ClearFocusMarks();
    LRESULT selection = SendMessageW(data.child, LB_GETCURSEL, 0, 0);
    // Nothing is selected: listPos keeps its last value and the main window is not told.
    if (selection == LB_ERR)
        return;
    // Stored before the notification, which is given only the record and so has to find the new
    // index there.
    r.listPos = static_cast<int>(selection);
    NotifyMainWindow(r, DCN_SELECT);
    TakeStandardFocus(r);
}

// Keys reach the wrapper only while it holds the keyboard focus itself.
bool g_keySeen = false;

// Parent of the real list box, whose notifications arrive here as WM_COMMAND. StandardWrapperBegin
// sees every message first; when it returns false, the record it has set is used without a further
// check.
LRESULT CALLBACK ListBoxWrapperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardWrapperBegin(window, message, wParam, lParam, kKindListBox, r, result))
        return result;
    StandardCtrlData* data = StandardData(*r);
    switch (message) {
    case WM_COMMAND:
        // The high word is the notification code and the low word the child's id; other commands
        // are swallowed with 0.
        if (data && HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == data->childId)
            OnSelectionChange(*r, *data);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is already erased, so the default erase is skipped.
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Key-down and key-up pass the same flag, which all list boxes share.
        return ForwardWrapperKey(*r, message, wParam, lParam, g_keySeen);
    default:
        return StandardWrapperTail(window, message, wParam, lParam, kKindListBox);
    }
}

LRESULT CALLBACK ListBoxSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardSubclassMessage(r, child, message, wParam, lParam, {false, true}, result))
        return result;
    // The wheel message is not consumed here: it still goes on to the list box's previous
    // procedure.
    if (message == WM_MOUSEWHEEL)
        ScrollUnderWheel(wParam, lParam);
    return CallPrevious(r, child, message, wParam, lParam);
}

bool CreateListBox(DispCtrlRecord& r)
{
    DWORD exStyle = WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT;
    if (r.rtl)
        exStyle |= WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING | WS_EX_RIGHT;
    // Without LBS_NOTIFY the list box would send no LBN_SELCHANGE and OnSelectionChange would
    // never run. LBS_NOINTEGRALHEIGHT keeps the height as given instead of cutting it to whole
    // items.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    return CreateStandardCtrl(
        r, {kKindListBox, ListBoxWrapperProc, L"Druvex CListBox", WS_EX_TRANSPARENT, 1, false, true},
        {L"LISTBOX", L"Druvex ListBox", exStyle, style, ListBoxSubclassProc, ChildIme::WhenControlled},
        FillListBoxItems);
}

}  // namespace

const KindOps* ListBoxKindOps()
{
    // NoDraw, because the LISTBOX child paints its own items.
    static const KindOps ops{kKindListBox, CreateListBox, NoDraw, DestroyStandardCtrl};
    return &ops;
}

}  // namespace controls

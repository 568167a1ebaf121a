// The selectable list view: one row per item of its TEXT list, a check-box icon showing whether
// the item is selected, the size right-aligned in a second column, a balloon tooltip per row.
// A click or Enter on a row toggles it (ListViewRows decides what changes); rows that may not
// change answer with an error box.
#include <windows.h>
#include <commctrl.h>
#include <vector>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "engine_protocol.h"
#include "field_list.h"
#include "list_view_rows.h"
#include "kind_window.h"
#include "standard_ctrl.h"

namespace controls {
namespace {

constexpr wchar_t kWrapperClass[] = L"CListViewCtrlCLASS";
constexpr size_t kNameLimit = 1024;
constexpr int kSizeColumn = 80;

struct ListViewData : StandardCtrlData {
    ListViewRows rows;
};

ListViewData* Data(const DispCtrlRecord& r)
{
    return static_cast<ListViewData*>(StandardData(r));
}

class HostVariables : public ListViewVariables {
public:
    std::wstring Text(const std::wstring& name) override { return Host().VarText(name.c_str()); }
    int Number(const std::wstring& name) override { return Host().VarInt(name.c_str()); }
    void SetNumber(const std::wstring& name, int value) override { Host().SetVarInt(name.c_str(), value); }
};

std::wstring MessageText(const wchar_t* key, size_t limit)
{
    std::wstring text = Host().Expand(std::wstring(L"`%MESSAGE%;STRING;") + key + L"`");
    if (text.size() >= limit)
        text.resize(limit - 1);
    return text;
}

std::vector<std::wstring> ItemNames(const DispCtrlRecord& r)
{
    std::vector<std::wstring> names;
    const wchar_t* list = r.text ? r.text->text.c_str() : L"";
    int count = GetListFieldCount(list);
    for (int n = 1; n <= count; ++n) {
        std::vector<wchar_t> field(kNameLimit, L'\0');
        GetListField(list, n, field.data(), kNameLimit);
        names.emplace_back(field.data());
    }
    return names;
}

void AddIcon(HIMAGELIST images, const std::wstring& file)
{
    int size = GetSystemMetrics(SM_CXSMICON);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
    if (!icon)
        return;
    ImageList_AddIcon(images, icon);
    DestroyIcon(icon);
}

// The check-box pictures are read once per pair of files for the whole run and shared by every
// list view (LVS_SHAREIMAGELISTS), so that a rebuilt screen does not read its icon files again.
class CheckIconLists {
public:
    CheckIconLists() = default;
    ~CheckIconLists()
    {
        for (auto& entry : lists_)
            ImageList_Destroy(entry.second);
    }
    CheckIconLists(const CheckIconLists&) = delete;
    CheckIconLists& operator=(const CheckIconLists&) = delete;

    HIMAGELIST Get(const std::wstring& off, const std::wstring& on)
    {
        std::wstring key = off + L"|" + on;
        for (const auto& entry : lists_)
            if (entry.first == key)
                return entry.second;
        HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
        if (!images)
            return nullptr;
        AddIcon(images, off);
        AddIcon(images, on);
        lists_.emplace_back(key, images);
        return images;
    }

private:
    std::vector<std::pair<std::wstring, HIMAGELIST>> lists_;
};

void AttachCheckIcons(const DispCtrlRecord& r, HWND list)
{
    static CheckIconLists lists;
    std::wstring off = Host().Expand(r.rtl ? L"%SRC%\\RES\\bitmap\\checkbox_off_rtl.ico" : L"%SRC%\\RES\\bitmap\\checkbox_off.ico");
    std::wstring on = Host().Expand(r.rtl ? L"%SRC%\\RES\\bitmap\\checkbox_on_rtl.ico" : L"%SRC%\\RES\\bitmap\\checkbox_on.ico");
    if (HIMAGELIST images = lists.Get(off, on))
        ListView_SetImageList(list, images, LVSIL_SMALL);
}

void AddColumns(const DispCtrlRecord& r, HWND list)
{
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = (r.area.right - r.area.left) - 83;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.fmt = LVCFMT_RIGHT;
    column.cx = kSizeColumn;
    column.iSubItem = 1;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
}

RECT RowBounds(HWND list, int index)
{
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&bounds));
    return bounds;
}

RECT InsertRow(HWND list, int index, const ListViewRow& row)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(row.text.c_str());
    item.iImage = row.image;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW size{};
    size.iSubItem = 1;
    size.pszText = const_cast<wchar_t*>(row.sizeText.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&size));
    return RowBounds(list, index);
}

// The balloon tooltips are made when the pointer first comes over the list view, and the list
// view hands them its mouse messages itself. A tooltip window is a top-level window, which Wine
// backs with an X window: made with every screen it cost the rebuild more than any control. And
// a tool that subclasses its window (TTF_SUBCLASS) makes every message of the list view look its
// subclass up in a window property, a wineserver round trip each.
HWND CreateTooltips(HWND list, const std::vector<ListViewRow>& rows)
{
    HWND tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr, Host().Instance(), nullptr);
    if (!tips)
        return nullptr;
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 600);
    SendMessageW(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, 10000);
    for (size_t i = 0; i < rows.size(); ++i) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = list;
        tool.uId = static_cast<UINT_PTR>(i);
        tool.rect = RowBounds(list, static_cast<int>(i));
        tool.lpszText = const_cast<wchar_t*>(rows[i].tooltip.c_str());
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return tips;
}

bool IsTooltipMouseMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

void RelayToTooltips(DispCtrlRecord& r, HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListViewData* data = Data(r);
    if (!data || !IsTooltipMouseMessage(message))
        return;
    if (!data->tooltip)
        data->tooltip = CreateTooltips(list, data->rows.rows());
    if (!data->tooltip)
        return;
    DWORD at = GetMessagePos();
    MSG msg{list, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
            {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))}};
    SendMessageW(data->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Every row shows without scrolling: the list view is sized to its rows.
void FillListViewItems(DispCtrlRecord& r, ListViewData& data)
{
    HWND list = data.child;
    {
        FillWithoutRedraw held(list);
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        AddColumns(r, list);
        HostVariables vars;
        data.rows.Fill(ItemNames(r), vars, MessageText(L"KVM1307", 64),
                       Host().VarText(L"InstallFlow") == L"Choice");
        RECT first{}, last{};
        const std::vector<ListViewRow>& rows = data.rows.rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            last = InsertRow(list, static_cast<int>(i), rows[i]);
            if (i == 0)
                first = last;
        }
        if (!rows.empty())
            SetWindowPos(list, nullptr, 0, 0, first.right, last.bottom + 3,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    NotifyMainWindow(r, DCN_LISTVIEW);
}

void SetRowImage(HWND list, int row, int image)
{
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ToggleRow(DispCtrlRecord& r, ListViewData& data, int row)
{
    HostVariables vars;
    ToggleOutcome outcome = data.rows.Toggle(row, vars);
    HWND list = data.child;
    if (outcome.refused()) {
        Host().MessageBox(MB_ICONERROR, GetFocus(), MessageText(outcome.refusalText, 256),
                          MessageText(outcome.refusalCaption, 64));
        SetFocus(list);
        return;
    }
    for (const auto& change : outcome.images)
        SetRowImage(list, change.first, change.second);
    if (outcome.postEvent)
        Host().PostEvent(L"LISTSELECT_EVENT", L"0");
    (void)r;
}

// The activated row is the focused one (a click focuses its row first); the notification's own
// row number is not filled in for a key by every list view.
int ActivatedRow(HWND list, const NMITEMACTIVATE& activate)
{
    int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0)
        return focused;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    return activate.iItem >= 0 && activate.iItem < count ? activate.iItem : -1;
}

bool g_keySeen = false;

LRESULT CALLBACK ListViewWrapperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardWrapperBegin(window, message, wParam, lParam, kKindListView, r, result))
        return result;
    ListViewData* data = Data(*r);
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (data && header && header->hwndFrom == data->child && header->code == LVN_ITEMACTIVATE)
            ToggleRow(*r, *data, ActivatedRow(data->child, *reinterpret_cast<const NMITEMACTIVATE*>(lParam)));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        return ForwardWrapperKey(*r, message, wParam, lParam, g_keySeen);
    case WM_ERASEBKGND:
        return 1;
    default:
        return StandardWrapperTail(window, message, wParam, lParam, kKindListView);
    }
}

LRESULT CALLBACK ListViewSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardSubclassMessage(r, child, message, wParam, lParam, {false, true}, result))
        return result;
    RelayToTooltips(*r, child, message, wParam, lParam);
    return CallPrevious(r, child, message, wParam, lParam);
}

void SetUpListView(DispCtrlRecord& r, StandardCtrlData& standard)
{
    ListViewData& data = static_cast<ListViewData&>(standard);
    HWND list = data.child;
    SetClassLongPtrW(list, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(Host().HandCursor()));
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_INFOTIP);
    AttachCheckIcons(r, list);
    FillListViewItems(r, data);
}

void FocusFirstRow(const DispCtrlRecord& r)
{
    StandardCtrlData* data = StandardData(r);
    if (!data || !data->child)
        return;
    SetFocus(data->child);
    ListView_SetItemState(data->child, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

bool CreateListView(DispCtrlRecord& r)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.hCursor = ArrowCursor();
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kWrapperClass;
    // The fixed class name admits one list view per screen: a second one is refused here.
    if (!RegisterSkinClass(ListViewWrapperProc, 0, wc))
        return false;
    wcscpy(r.className, kWrapperClass);
    r.data = std::make_unique<ListViewData>();
    DWORD exStyle = WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT | (r.rtl ? WS_EX_LAYOUTRTL : 0);
    DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_AUTOARRANGE | LVS_NOSCROLL |
                  LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS;
    bool made = CreateStandardCtrl(
        r, {kKindListView, ListViewWrapperProc, L"Druvex CListView", WS_EX_TRANSPARENT, 1, true, true, true},
        {WC_LISTVIEWW, L"Druvex ListBox", exStyle, style, ListViewSubclassProc, ChildIme::WhenControlled},
        SetUpListView);
    if (made)
        FocusFirstRow(r);
    return made;
}

}  // namespace

const KindOps* ListViewKindOps()
{
    static const KindOps ops{kKindListView, CreateListView, NoDraw, DestroyStandardCtrl};
    return &ops;
}

}  // namespace controls

// The read-only rich text: a file of the medium shown in a scrolling rich-edit control. The first
// click on its scroll bar only focuses the text, so the launcher's focus order stays right.
#include <windows.h>
#include <richedit.h>
#include "control_host.h"
#include "control_kinds.h"
#include "rich_text_stream.h"
#include "kind_window.h"
#include "standard_ctrl.h"

namespace controls {
namespace {

struct RichTextData : StandardCtrlData {
    bool scrollFocus = false;  // a scroll click has focused the text already
};

RichTextData* Data(const DispCtrlRecord& r)
{
    return static_cast<RichTextData*>(StandardData(r));
}

void SetUpRichText(DispCtrlRecord& r, StandardCtrlData& data)
{
    {
        FillWithoutRedraw held(data.child);
        std::wstring face = r.text ? r.text->face : std::wstring();
        StreamInRichText(data.child, r.file, face, Host().Charset());
        // Lines break inside the client area, clear of the borders and the scroll bar (not every
        // rich-edit control leaves them out of its formatting rectangle by itself).
        RECT client{};
        if (GetClientRect(data.child, &client))
            SendMessageW(data.child, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
    }
    if (r.rtl && r.windowDC)
        SetTextAlign(r.windowDC, GetTextAlign(r.windowDC) | TA_RTLREADING);
}

LRESULT CALLBACK RichTextWrapperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    if (StandardWrapperBegin(window, message, wParam, lParam, kKindRichText, r, result))
        return result;
    StandardCtrlData* data = StandardData(*r);
    if (message == WM_COMMAND && data && HIWORD(wParam) == EN_SETFOCUS &&
        reinterpret_cast<HWND>(lParam) == data->child) {
        TakeStandardFocus(*r);
        SetFocus(data->child);
        return 0;
    }
    return StandardWrapperTail(window, message, wParam, lParam, kKindRichText);
}

LRESULT OnVScroll(DispCtrlRecord* r, HWND child, WPARAM wParam, LPARAM lParam)
{
    RichTextData* data = Data(*r);
    if (!data->scrollFocus || !data->focus) {
        SetFocus(child);
        data->scrollFocus = true;
        return 0;
    }
    return CallPrevious(r, child, WM_VSCROLL, wParam, lParam);
}

LRESULT CALLBACK RichTextSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = nullptr;
    LRESULT result = 0;
    bool answered = StandardSubclassMessage(r, child, message, wParam, lParam, {true, true}, result);
    if (message == WM_SETFOCUS && r)
        Data(*r)->scrollFocus = false;
    if (answered)
        return result;
    switch (message) {
    case WM_KILLFOCUS: {
        CHARRANGE range{};
        SendMessageW(child, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        if (range.cpMin != range.cpMax) {
            range.cpMax = range.cpMin;
            SendMessageW(child, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        }
        break;
    }
    case WM_VSCROLL:
        return OnVScroll(r, child, wParam, lParam);
    case WM_MOUSEWHEEL:
        ScrollUnderWheel(wParam, lParam);
        break;
    default:
        break;
    }
    return CallPrevious(r, child, message, wParam, lParam);
}

bool CreateRichText(DispCtrlRecord& r)
{
    DWORD exStyle = WS_EX_CLIENTEDGE | (r.rtl ? WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR : 0);
    DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                  ES_READONLY | ES_WANTRETURN | ES_DISABLENOSCROLL | (r.rtl ? ES_RIGHT : 0);
    const wchar_t* className = Host().RichEdit20() ? L"RichEdit20W" : L"RichEdit";
    // The family's data with the scroll flag of this kind.
    r.data = std::make_unique<RichTextData>();
    return CreateStandardCtrl(r,
                              {kKindRichText, RichTextWrapperProc, L"Druvex Rich Text",
                               WS_EX_CONTROLPARENT | WS_EX_TRANSPARENT, 0, true, true},
                              {className, L"Druvex RichEdit", exStyle, style, RichTextSubclassProc,
                               ChildIme::WhenControlled},
                              SetUpRichText);
}

}  // namespace

const KindOps* RichTextKindOps()
{
    static const KindOps ops{kKindRichText, CreateRichText, NoDraw, DestroyStandardCtrl};
    return &ops;
}

}  // namespace controls

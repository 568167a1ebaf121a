// Links are buttons so they take the keyboard focus and answer the space bar like any
// button; the dialog forwards WM_DRAWITEM and BN_CLICKED.
#include "link_control.h"

#include <shellapi.h>
#include <cwctype>

namespace framework {

namespace {
constexpr COLORREF kLinkColour = RGB(0, 102, 204);
}

void OpenUrlWithShell(const wchar_t* url)
{
    ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

bool IsWebUrl(const std::wstring& url)
{
    static const wchar_t* const kSchemes[] = {L"http://", L"https://"};
    for (const wchar_t* scheme : kSchemes) {
        const size_t length = wcslen(scheme);
        if (url.size() <= length || _wcsnicmp(url.c_str(), scheme, length) != 0)
            continue;
        // A host must follow, and nothing in the URL may be a control character or blank.
        if (url[length] == L'/' || url[length] == L'?' || url[length] == L'#')
            return false;
        for (wchar_t c : url) {
            if (c <= L' ' || c == 0x7F)
                return false;
        }
        return true;
    }
    return false;
}

void LinkControl::Attach(HWND dialog, int id)
{
    id_ = id;
    control_ = GetDlgItem(dialog, id);
    // Without the control, SetText and SizeToContent do nothing.
    if (!control_)
        return;
    LOGFONTW font = {};
    auto current = reinterpret_cast<HFONT>(SendMessageW(control_, WM_GETFONT, 0, 0));
    // The link font is a copy of the control's own font with the underline added. If that font
    // cannot be read, underlined_ stays empty and drawing uses the font already in the device
    // context.
    if (current && GetObjectW(current, sizeof font, &font) == sizeof font) {
        font.lfUnderline = TRUE;
        underlined_.reset(CreateFontIndirectW(&font));
    }
}

bool LinkControl::SetUrl(const std::wstring& url)
{
    // A refused URL also clears an earlier target, so clicks then do nothing and the text is drawn
    // grey.
    url_ = IsWebUrl(url) ? url : std::wstring();
    return !url_.empty();
}

void LinkControl::SetText(const std::wstring& text)
{
    if (control_)
        SetWindowTextW(control_, text.c_str());
}

void LinkControl::SizeToContent()
{
    if (!control_)
        return;
    // Text beyond 511 characters is cut, here and in Draw alike.
    wchar_t text[512] = {};
    GetWindowTextW(control_, text, static_cast<int>(std::size(text)));
    HDC dc = GetDC(control_);
    if (!dc)
        return;
    // The text is measured in the underlined font that Draw uses, or in the control's own font if
    // there is none, so that the width fits what is painted.
    HGDIOBJ old = SelectObject(dc, underlined_ ? underlined_.get()
                                               : reinterpret_cast<HFONT>(SendMessageW(control_, WM_GETFONT, 0, 0)));
    RECT measured = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back before the context is released, so underlined_ is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(control_, dc);
    RECT current = {};
    GetWindowRect(control_, &current);
    // The 4 extra pixels leave room for the one-pixel indent in Draw: a text 100 wide gives a
    // control 104 wide.
    SetWindowPos(control_, nullptr, 0, 0, measured.right + 4, current.bottom - current.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LinkControl::OnClicked() const
{
    if (!url_.empty())
        BrowserSeam::Get().openUrl(url_.c_str());
}

void LinkControl::Draw(const DRAWITEMSTRUCT& item) const
{
    wchar_t text[512] = {};
    GetWindowTextW(control_, text, static_cast<int>(std::size(text)));
    // The background is painted first, because the text is drawn transparently and would otherwise
    // land on top of the previous text.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // A null here means no font was selected, and the restore below is then skipped.
    HGDIOBJ old = underlined_ ? SelectObject(item.hDC, underlined_.get()) : nullptr;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, url_.empty() ? GetSysColor(COLOR_GRAYTEXT) : kLinkColour);
    RECT area = item.rcItem;
    area.left += 1;
    DrawTextW(item.hDC, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old)
        SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace framework

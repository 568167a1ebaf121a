/*
 * Operates the dialog pages of another process through window messages and control IDs. Reads and
 * combo selections are sent and so finish before the call returns, whereas button clicks are
 * posted and the caller then waits for their effect. Screenshots come from the screen, so a page
 * has to be restored first.
 */
#include "quest_driver.h"

#include <algorithm>

#include "screen_capture.h"
#include "test_support.h"

namespace questtest {

std::wstring WindowText(HWND window)
{
    wchar_t buffer[1024] = {};
    SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// The placeholder keeps a missing control apart from one with empty text.
std::wstring ControlText(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control ? WindowText(control) : std::wstring(L"<no control>");
}

std::vector<std::wstring> ComboItems(HWND page, int comboId)
{
    std::vector<std::wstring> items;
    HWND combo = GetDlgItem(page, comboId);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t buffer[512] = {};
        // A text too long for the buffer is added as an empty item, so the later items keep their
        // index.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(std::size(buffer)))
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
        items.push_back(buffer);
    }
    return items;
}

int ComboSelection(HWND page, int comboId)
{
    return static_cast<int>(SendDlgItemMessageW(page, comboId, CB_GETCURSEL, 0, 0));
}

void SelectCombo(HWND page, int comboId, int index)
{
    // CB_SETCURSEL sends the page no CBN_SELCHANGE.
    SendDlgItemMessageW(page, comboId, CB_SETCURSEL, index, 0);
}

void ClickButton(HWND page, int id)
{
    // Sending would block the test until the page's handler returned.
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

bool IsControlVisible(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    // Tests the control's own style bit; IsWindowVisible would also depend on the parent.
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

RECT ControlRectInPage(HWND page, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(page, id), &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(page, &corners[0]);
    ScreenToClient(page, &corners[1]);
    // On a mirrored page client x grows leftwards, so the corners swap: 400 wide, screen offsets
    // 100 to 150 become 300 and 250, reordered to 250 and 300.
    return RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

void RestorePage(HWND page)
{
    if (IsIconic(page))
        ShowWindow(page, SW_RESTORE);
    SetForegroundWindow(page);
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(page, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    Sleep(150);  // the page paints on its own thread in the other process
}

bool CaptureWindow(HWND window, const std::wstring& bmpPath)
{
    return testsupport::ScreenCapture::WindowArea(window).SaveBmp(bmpPath);
}

std::wstring ScreenshotPath(const std::wstring& name)
{
    const std::wstring folder = testsupport::ProgramDir() + L"\\screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name + L".bmp";
}

}  // namespace questtest

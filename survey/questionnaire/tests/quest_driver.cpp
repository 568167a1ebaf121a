#include "quest_driver.h"

#include <algorithm>

#include "test_support.h"

namespace questtest {

QuestProcess::~QuestProcess()
{
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool QuestProcess::Start(const std::wstring& exePath, const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + exePath + L"\" " + arguments;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
    return true;
}

bool QuestProcess::WaitForExit(DWORD milliseconds)
{
    return process_ && WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD QuestProcess::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

namespace {

struct PageSearch {
    DWORD processId;
    int markerId;
    HWND found;
};

BOOL CALLBACK FindPage(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<PageSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || !GetDlgItem(window, search->markerId))
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND QuestProcess::WaitForPage(int markerId, DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    for (;;) {
        PageSearch search{id_, markerId, nullptr};
        EnumWindows(FindPage, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (GetTickCount() - start > milliseconds || WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0)
            return nullptr;
        Sleep(20);
    }
}

std::wstring WindowText(HWND window)
{
    wchar_t buffer[1024] = {};
    SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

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
    SendDlgItemMessageW(page, comboId, CB_SETCURSEL, index, 0);
}

void ClickButton(HWND page, int id)
{
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

bool IsControlVisible(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

RECT ControlRectInPage(HWND page, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(page, id), &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(page, &corners[0]);
    ScreenToClient(page, &corners[1]);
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
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    bytes.append(static_cast<const char*>(bits), imageSize);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return testsupport::WriteBytes(bmpPath, bytes.data(), bytes.size());
}

std::wstring ScreenshotPath(const std::wstring& name)
{
    const std::wstring folder = testsupport::ProgramDir() + L"\\screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name + L".bmp";
}

}  // namespace questtest

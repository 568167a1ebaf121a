/*
 * Runs the shell's folder browser from a given starting folder and judges the choice once the
 * browser has closed. SelectInstallFolder leaves the preselection in g_browse, then blocks in
 * SHBrowseForFolderW, which calls BrowseCallback. That callback starts the selection on
 * initialization and records each selection change, and the retry timer compares this record with
 * the wanted folder. The state is reset as soon as the browser returns, so the next run starts
 * clean.
 */
#include "folder_browser.h"
#include <shlobj.h>
#include "dialog_common.h"
#include "dialog_host.h"
#include "install_folder.h"

namespace shell {
namespace {

struct BrowseState {
    HWND window = nullptr;
    std::wstring preselect;
    std::wstring target;    // the folder to select
    std::wstring selected;  // the folder the browser shows as selected
    int attempts = 0;
};

constexpr UINT_PTR kSelectTimer = 0x4B56;
constexpr UINT kSelectRetryMs = 250;
// One retry per tick of 250 ms: ticks one to eight repeat the request, and the ninth raises the
// count to 9, over the limit, and kills the timer after about 2.25 seconds.
constexpr int kSelectAttempts = 8;

BrowseState g_browse;  // interface thread only

void CentreOnDesktop(HWND window)
{
    RECT desktop, rect;
    GetClientRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    SetWindowPos(window, nullptr, (desktop.right - width) / 2, (desktop.bottom - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CALLBACK BrowseChildEnumProc(HWND child, LPARAM parent)
{
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    // EnumChildWindows also visits nested windows, so the parent test limits the change to a tree
    // that is a direct child of the browser.
    if (GetParent(child) == reinterpret_cast<HWND>(parent) && wcscmp(className, L"SysTreeView32") == 0)
        SetWindowLongPtrW(child, GWL_EXSTYLE, GetWindowLongPtrW(child, GWL_EXSTYLE) & ~WS_EX_LEFTSCROLLBAR);
    return TRUE;
}

// The browser may still be filling its tree when it is asked to select a folder and then
// ignore the request: it is repeated a few times until the folder shows as selected.
void CALLBACK RetrySelection(HWND browser, UINT, UINT_PTR timer, DWORD)
{
    // The comparison comes first, so an attempt is counted only while the selection still differs;
    // case is ignored.
    if (_wcsicmp(g_browse.selected.c_str(), g_browse.target.c_str()) == 0 || ++g_browse.attempts > kSelectAttempts) {
        KillTimer(browser, timer);
        return;
    }
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(g_browse.target.c_str()));
}

void OnInitialized(HWND browser)
{
    g_browse.window = browser;
    std::wstring start = g_browse.preselect;
    // A missing folder gives way to its nearest existing parent. If there is none, start is empty
    // and neither a request nor a timer is made.
    if (!start.empty() && GetFileAttributesW(start.c_str()) == INVALID_FILE_ATTRIBUTES)
        start = FindExistingParent(start);
    if (!start.empty()) {
        g_browse.target = start;
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.c_str()));
        SetTimer(browser, kSelectTimer, kSelectRetryMs, RetrySelection);
    }
    CentreOnDesktop(browser);
    if (RightToLeft()) {
        SetWindowLongPtrW(browser, GWL_EXSTYLE, GetWindowLongPtrW(browser, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
        EnumChildWindows(browser, BrowseChildEnumProc, reinterpret_cast<LPARAM>(browser));
    }
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM)
{
    if (message == BFFM_INITIALIZED) {
        OnInitialized(browser);
    } else if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        // Items without a file system path leave the record empty and the status text as it was.
        if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), path))
            path[0] = L'\0';
        g_browse.selected = path;
        if (path[0])
            SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

void ReportUnusable(FolderVerdict verdict)
{
    const std::wstring text = MessageString(FolderVerdictMessageKey(verdict), 256);
    const std::wstring caption = MessageString(L"KVM0101", 64);
    Dialogs().MessageBox(MB_ICONERROR, GetFocus(), text.c_str(), caption.c_str());
}

}  // namespace

std::wstring SelectInstallFolder(HWND owner, const std::wstring& preselect)
{
    const std::wstring title = MessageString(L"KVM1501", 256);
    LPITEMIDLIST root = nullptr;
    SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = root;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_STATUSTEXT | BIF_VALIDATE;
    info.lpfn = BrowseCallback;
    // Must be set before the call below, because the callback reads it while that call is still
    // running.
    g_browse.preselect = preselect;
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    g_browse = BrowseState{};
    std::wstring folder;
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path))
            folder = path;
        // A chosen item without a path leaves folder empty, which is judged Unusable and so
        // reported as well.
        const FolderVerdict verdict = JudgeFolderChoice(folder);
        if (verdict != FolderVerdict::Usable) {
            ReportUnusable(verdict);
            folder.clear();
        }
        // The item lists come from the shell's task allocator and belong to the caller.
        CoTaskMemFree(chosen);
    }
    if (root)
        CoTaskMemFree(root);
    if (owner)
        SetFocus(owner);
    return folder;
}

HWND FolderBrowserWindow()
{
    return g_browse.window;
}

}  // namespace shell

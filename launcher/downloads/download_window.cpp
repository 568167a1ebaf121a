// The window keeps copies of what it shows: the bundle's strings are valid only for the request.
// The list stays the engine's; the window and the worker each hold it while they read it (a
// builder may replace the engine's list before the script closes the window). Progress arrives
// as posted notifications from the download threads, so the display runs on the interface thread.
#include "download_window.h"

#include <commctrl.h>
#include <imm.h>

#include <memory>
#include <string>
#include <vector>

#include "control_host.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "download_engine.h"
#include "download_list.h"
#include "download_progress.h"
#include "download_worker.h"
#include "engine_protocol.h"
#include "image_table.h"
#include "macro_expand.h"
#include "script_engine.h"
#include "variables.h"

using controls::Host;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr SIZE kDefaultSize = {478, 160};  // the layout's extent, for a medium without the image
// Five waits of 1000 ms make at most five seconds for a state in capture mode; the cancel flag is
// looked at before each wait.
constexpr int kCaptureWaits = 5;
constexpr DWORD kCaptureWait = 1000;
constexpr int kFontDpi = 96;  // the point sizes are taken at 96 dots per inch, whatever the screen

struct Box {
    int x, y, width, height;
};

struct Layout {
    Box cancel, amount, remaining, title, headline, bar;
    POINT animation;
};

// Left to right the places are fixed and width is not used. Right to left the animation changes
// sides and the sizes follow the width: at 478 the bar is 478 - 97 = 381 wide, as in the other
// layout, and the animation moves from x 22 to 408. The Cancel button keeps its place in both.
Layout LayoutFor(int width, bool rtl)
{
    Layout l{};
    l.cancel = {195, 120, 92, 23};
    if (!rtl) {
        l.amount = {77, 63, 381, 24};
        l.remaining = {77, 77, 381, 20};
        l.title = {20, 13, 438, 22};
        l.headline = {20, 35, 438, 25};
        l.bar = {77, 101, 381, 13};
        l.animation = {22, 65};
    } else {
        l.amount = {20, 63, width - 97, 24};
        l.remaining = {20, 77, width - 97, 20};
        l.title = {20, 13, width - 40, 22};
        l.headline = {20, 35, width - 40, 25};
        l.bar = {20, 101, width - 97, 13};
        l.animation = {width - 70, 65};
    }
    return l;
}

// Owns one GDI font; with copies, two owners would delete the same handle. The controls use the
// font without owning it, so it has to outlive them: DeleteDownloadDialog destroys the window
// before the record that holds the fonts.
class Font {
public:
    Font() = default;
    ~Font() { reset(); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    void reset(HFONT font = nullptr)
    {
        if (font_)
            DeleteObject(font_);
        font_ = font;
    }
    HFONT get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// What one window needs. It is filled before the window exists, since WM_CREATE already reads it,
// and stays until DeleteDownloadDialog, even when WM_CLOSE has destroyed the window.
struct DownloadDialog {
    controls::DispCtrlRecord background;
    std::wstring imagePath;
    std::wstring className;
    Font normal, bold;
    std::wstring texts[5];
    int controlIdBase = 0;
    // The window reads the list until it is gone (its close, a late notification), also after the
    // worker let go and a builder replaced the engine's list.
    std::unique_ptr<DownloadListHold> hold;
    DownloadList* list = nullptr;
    bool rtl = false;
    SIZE size = kDefaultSize;
    Layout layout{};
    HWND window = nullptr;
    HWND cancel = nullptr, amount = nullptr, remaining = nullptr, title = nullptr, headline = nullptr,
         animation = nullptr, bar = nullptr;
    HDC backDC = nullptr;
    HBITMAP backBitmap = nullptr;
    HGDIOBJ backOld = nullptr;
    COLORREF textBackground = RGB(255, 255, 255);
};

// The window's record, and the progress of the run it shows (one of each for the process).
std::unique_ptr<DownloadDialog> g_dialog;
DownloadProgress g_progress;
bool g_captureStarted = false;

std::wstring Expand(const std::wstring& text)
{
    return Host().Expand(text);
}

std::wstring MessageKey(const wchar_t* key)
{
    return Expand(std::wstring(L"`%MESSAGE%;STRING;") + key + L"`");
}

HFONT MakeFont(int points, int weight)
{
    std::wstring face = MessageKey(L"FONTNAME");
    // A face name for CreateFontW has room for 31 characters and the terminator.
    if (face.size() > 31 || face.find(L'`') != std::wstring::npos)
        face = face.substr(0, 31);
    BOOL smoothing = FALSE;
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    // A negative height asks for the character height without the internal leading. MulDiv rounds:
    // 10 points give 10 * 96 / 72 = 13 pixels, 14 points give 19.
    return CreateFontW(-MulDiv(points, kFontDpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, Host().Charset(), OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, smoothing ? ANTIALIASED_QUALITY : DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

HWND MakeChild(DownloadDialog& d, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, int id,
               const Box& at, HFONT font)
{
    HWND child = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.x, at.y, at.width,
                                 at.height, d.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 Host().Instance(), nullptr);
    if (child && font)
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void CreateChildren(DownloadDialog& d)
{
    d.normal.reset(MakeFont(10, FW_NORMAL));
    d.bold.reset(MakeFont(14, FW_BOLD));
    SetWindowTextW(d.window, d.texts[1].c_str());
    const Layout& l = d.layout;
    const DWORD rtlReading = d.rtl ? WS_EX_RTLREADING : WS_EX_RIGHT;
    const DWORD staticStyle = WS_CLIPSIBLINGS;
    d.cancel = MakeChild(d, L"BUTTON", d.texts[2], WS_TABSTOP | WS_GROUP, WS_EX_TRANSPARENT | WS_EX_CLIENTEDGE | rtlReading,
                         IDC_DOWNLOAD_CANCEL, l.cancel, d.normal.get());
    d.amount = MakeChild(d, L"STATIC", L"計算中", staticStyle | (d.rtl ? SS_RIGHT : 0),
                         WS_EX_TRANSPARENT | (d.rtl ? WS_EX_RTLREADING | WS_EX_RIGHT : 0), IDC_DOWNLOAD_AMOUNT, l.amount,
                         d.normal.get());
    d.remaining = MakeChild(d, L"STATIC", MessageKey(L"KVM1712"), staticStyle, WS_EX_TRANSPARENT | rtlReading,
                            IDC_DOWNLOAD_REMAINING, l.remaining, d.normal.get());
    // Of the statics the three lower ones read right to left; the title is left as its text reads.
    d.title = MakeChild(d, L"STATIC", d.texts[1], staticStyle, WS_EX_TRANSPARENT | (d.rtl ? 0 : WS_EX_RIGHT),
                        IDC_DOWNLOAD_TITLE, l.title, d.normal.get());
    d.headline = MakeChild(d, L"STATIC", MessageKey(L"KVM1711"), staticStyle | WS_TABSTOP,
                           WS_EX_TRANSPARENT | rtlReading, IDC_DOWNLOAD_HEADLINE, l.headline, d.bold.get());
    // Created without a size: an animate control without ACS_CENTER takes the size of its clip
    // when it opens one.
    d.animation = MakeChild(d, ANIMATE_CLASSW, L"", ACS_TRANSPARENT, WS_EX_TRANSPARENT, IDC_DOWNLOAD_ANIMATION,
                            {l.animation.x, l.animation.y, 0, 0}, nullptr);
    d.bar = MakeChild(d, PROGRESS_CLASSW, L"", PBS_SMOOTH, WS_EX_TRANSPARENT | (d.rtl ? WS_EX_LAYOUTRTL : 0),
                      IDC_DOWNLOAD_BAR, l.bar, nullptr);
    // The range comes from expectedTotal, so CreateDownloadDialog works the total out before it
    // creates the window.
    SendMessageW(d.bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(g_progress.expectedTotal));
    SendMessageW(d.bar, PBM_SETPOS, 0, 0);
    SendMessageW(d.bar, PBM_SETSTEP, 1, 0);
}

void CreateBackBuffer(DownloadDialog& d)
{
    HDC windowDC = GetDC(d.window);
    d.backDC = CreateCompatibleDC(windowDC);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap of one pixel, and a
    // bitmap compatible with it would have no colours.
    d.backBitmap = CreateCompatibleBitmap(windowDC, d.size.cx, d.size.cy);
    ReleaseDC(d.window, windowDC);
    d.backOld = SelectObject(d.backDC, d.backBitmap);
    RECT all = {0, 0, d.size.cx, d.size.cy};
    // White lies beneath the image and shows where that is transparent, or everywhere when there
    // is no image.
    FillRect(d.backDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBITMAP bitmap = nullptr, mask = nullptr;
    if (controls::CImageRCCtrl* images = Host().Images())
        if (images->GetTergetBmpDC(d.imagePath.c_str(), &bitmap, &mask) >= 0 && bitmap)
            controls::DrawTransparentBitmap(d.backDC, 0, 0, bitmap, mask, true, false);
    // The colour under the animation's corner. WM_CTLCOLORSTATIC passes it on, and the animate
    // control, being ACS_TRANSPARENT, replaces the clip's own background with it.
    d.textBackground = GetPixel(d.backDC, d.layout.animation.x, d.layout.animation.y);
}

// A bitmap cannot be deleted while a DC has it selected, hence the order. The window has to be
// gone by now, as WM_ERASEBKGND copies from backDC. A second call does nothing.
void ReleaseBackBuffer(DownloadDialog& d)
{
    if (d.backDC) {
        SelectObject(d.backDC, d.backOld);
        DeleteDC(d.backDC);
    }
    if (d.backBitmap)
        DeleteObject(d.backBitmap);
    d.backDC = nullptr;
    d.backBitmap = nullptr;
}

void SetText(HWND control, const std::wstring& text)
{
    if (control)
        SetWindowTextW(control, text.c_str());
}

// In capture mode every update after the first waits, so that each state can be photographed.
void CaptureModePause()
{
    for (int i = 0; i < kCaptureWaits && !DownloadRunCancelled(); ++i)
        Sleep(kCaptureWait);
}

// Capture mode shows a number each time, 0 without an estimate. Otherwise MinutesToShow decides,
// and the old text stays when it declines.
void ShowMinutes(DownloadDialog& d, const ProgressView& view, bool capture)
{
    DWORD minutes = 0;
    if (capture)
        minutes = view.haveMinutes ? view.minutes : 0;
    else if (!MinutesToShow(view, minutes))
        return;
    SetText(d.remaining, FormatMessageText(MessageKey(L"KVM1713"), std::to_wstring(minutes)));
}

// Uses the record without checking g_dialog; the window procedure has done so before it leads
// here.
void UpdateDownloadProgress(DWORD bytes, DWORD index, int mode)
{
    DownloadDialog& d = *g_dialog;
    if (!d.list)
        return;
    const ProgressView view = UpdateProgress(g_progress, *d.list, bytes, index, mode, GetTickCount());
    const bool capture = IsCaptureMode();
    // The first update in capture mode neither waits nor shows minutes; a later one waits with the
    // earlier state still on the screen, then shows its own.
    if (capture && !g_captureStarted) {
        g_captureStarted = true;
    } else if (capture) {
        CaptureModePause();
        ShowMinutes(d, view, true);
    }
    if (!capture)
        ShowMinutes(d, view, false);
    SendMessageW(d.bar, PBM_SETPOS, view.barPosition, 0);
    const std::wstring figures = std::to_wstring(view.megabytesDone) + L"/" + std::to_wstring(view.megabytesExpected) + L" ";
    SetText(d.amount, FormatMessageText(MessageKey(L"KVM1307"), figures));
    // The statics draw their text without filling the background, so the old text is wiped by
    // erasing the window beneath them.
    InvalidateRect(d.window, nullptr, TRUE);
}

// The index is the distance from WM_DLSTATUS_START. wParam carries the bytes and lParam the item's
// index; notification 0 is mode 0, 1 and 2 are mode 1, and a higher one changes nothing.
void OnDownloadStatus(UINT index, WPARAM wParam, LPARAM lParam)
{
    if (index == 0)
        UpdateDownloadProgress(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam), 0);
    else if (index == 1 || index == 2)
        UpdateDownloadProgress(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam), 1);
}

// The order matters: the children need d.window, and the list needs the window's handle before the
// worker starts, or its first notifications would have no target.
void OnCreate(DownloadDialog& d, HWND window)
{
    d.window = window;
    CreateChildren(d);
    CreateBackBuffer(d);
    d.list->window = window;
    // Without a worker thread nothing else would post the finish event, so the failure is set and
    // the event posted here. The window is created all the same.
    if (!StartDownloadWorker(d.list)) {
        SetDownloadFailed();
        PostScriptEvent(GetScriptEngine(), L"DL_FINISH_EVENT", L"0");
    }
}

void OnDestroy(DownloadDialog& d)
{
    for (HWND child : {d.cancel, d.amount, d.remaining, d.title, d.headline, d.animation, d.bar})
        if (child)
            DestroyWindow(child);
    if (controls::CImageRCCtrl* images = Host().Images())
        images->DeleteTergetBmpDC(d.imagePath.c_str());
    if (d.list && d.list->window == d.window)
        d.list->window = nullptr;  // a worker still running posts to no window from now on
    // Tells DeleteDownloadDialog that there is no window left to destroy.
    d.window = nullptr;
}

bool IsImeMessage(UINT message)
{
    return message == WM_IME_STARTCOMPOSITION || message == WM_IME_ENDCOMPOSITION || message == WM_IME_COMPOSITION ||
           message == WM_IME_SETCONTEXT || message == WM_IME_NOTIFY;
}

LRESULT CALLBACK DownloadDlgWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DownloadDialog* d = g_dialog.get();
    if (!d)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message >= WM_DLSTATUS_START && message <= WM_DLSTATUS_LAST) {
        OnDownloadStatus(message - WM_DLSTATUS_START, wParam, lParam);
        return 0;
    }
    if (message == WM_DLSTATUS_OTHER)
        return 0;
    if (controls::IsQueryCancelAutoPlay(message))
        return 1;
    if (IsImeMessage(message))
        return Host().ImeControl() ? controls::DispCtrlDefProc(message, window, wParam, lParam, 0)
                                   : DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        OnCreate(*d, window);
        return 0;
    case WM_ERASEBKGND:
        BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, d->size.cx, d->size.cy, d->backDC, 0, 0, SRCCOPY);
        return 1;
    // The null brush leaves the background picture visible behind the text; the background colour
    // is for the animation, which asks through this message too.
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), d->textBackground);
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_COMMAND:
        // Cancel closes nothing: it signals and sets a variable that RunDownloadWorker reads after
        // its first run. The window stays until it is destroyed from outside.
        if (LOWORD(wParam) == IDC_DOWNLOAD_CANCEL) {
            SignalDownloadCancel();
            if (CScriptEngine* engine = GetScriptEngine())
                engine->Variables().SetString(L"DL_CANCEL_EVENT", L"1");
        }
        return 0;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits itself, so 0xF063 has to count as SC_CLOSE, 0xF060. With
        // these commands swallowed, the system menu neither closes nor minimises the window.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE || command == SC_KEYMENU || command == SC_MINIMIZE)
            return 0;
        break;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_SPACE || wParam == VK_F4)
            return 0;
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(*d);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass(DownloadDialog& d)
{
    WNDCLASSEXW description{sizeof(description)};
    description.lpfnWndProc = DownloadDlgWndProc;
    description.hInstance = Host().Instance();
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hIcon = LoadIconW(Host().Instance(), MAKEINTRESOURCEW(101));
    description.hIconSm = description.hIcon;
    description.lpszClassName = d.className.c_str();
    return controls::RegisterSkinClass(DownloadDlgWndProc, 0, description);
}

// The background image in the image table, and the window's size from it.
void LoadBackground(DownloadDialog& d)
{
    controls::InitDispCtrlRecord(d.background);
    d.background.transparent = true;
    d.background.transparentColor = kMagenta;
    d.background.stretch = true;
    // The path is also the image's key in the table, so adding, reading and deleting have to use
    // this same string. It is cut to 259 characters, MAX_PATH less the terminator.
    d.imagePath = Expand(L"%BITMAP%\\PROGRESS_BG.BMP").substr(0, 259);
    d.background.file = d.imagePath;
    controls::CImageRCCtrl* images = Host().Images();
    HBITMAP bitmap = nullptr, mask = nullptr;
    if (images && images->AddTergetBmpDC(d.imagePath.c_str(), d.background) >= 0 &&
        images->GetTergetBmpDC(d.imagePath.c_str(), &bitmap, &mask) >= 0 && bitmap) {
        const SIZE size = controls::BitmapSize(bitmap);
        if (size.cx > 0 && size.cy > 0)
            d.size = size;
    }
}

void PlayAnimation(DownloadDialog& d)
{
    if (!d.animation)
        return;
    SetWindowPos(d.animation, nullptr, d.layout.animation.x, d.layout.animation.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::wstring movie = Expand(L"%SRC%\\RES\\PROGRESS_ANIME\\progress.avi");
    // A clip that does not open is not played. The count of -1 repeats without end, and the pair
    // runs from frame 0 to the last.
    if (SendMessageW(d.animation, ACM_OPENW, 0, reinterpret_cast<LPARAM>(movie.c_str())))
        SendMessageW(d.animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1));
}

// Centred across the desktop, its top 60 pixels above the main window's but not above 0. A desktop
// 1920 wide and a window 478 wide give x = 960 - 239 = 721; a main window at 300 gives y = 240,
// one at 40 gives 0, and so does none at all.
POINT Placement(const DownloadDialog& d, HWND mainWindow)
{
    RECT desktop{}, main{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (mainWindow)
        GetWindowRect(mainWindow, &main);
    POINT at;
    at.x = desktop.left + (desktop.right - desktop.left) / 2 - d.size.cx / 2;
    at.y = main.top - 60 < 0 ? 0 : main.top - 60;
    return at;
}

}  // namespace

void InitDownloadDialog()
{
    g_progress = DownloadProgress{};
    g_captureStarted = false;
}

// Gathers everything in a local record, so a return before the window is made frees it and lets go
// of the list. The steps depend on one another: the background gives the size and the size the
// layout, and both are needed in WM_CREATE.
bool CreateDownloadDialog(const wchar_t* bundle, DownloadList* list, HWND mainWindow, int controlIdBase)
{
    g_progress.expectedTotal = 0;
    g_progress.lastShown = 0;
    g_progress.lastRaw = 0;
    if (g_dialog || !list)
        return false;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    InitCommonControlsEx(&controls);
    auto dialog = std::make_unique<DownloadDialog>();
    DownloadDialog& d = *dialog;
    d.hold = std::make_unique<DownloadListHold>(list);
    d.list = list;
    d.controlIdBase = controlIdBase;
    wchar_t user[kProxyUserChars], password[kProxyPasswordChars];
    GetProxyLoginVariables(user, password);
    // The credentials are on the list before the worker starts, and the password buffer is wiped
    // as soon as they are made.
    SetListCredentials(*list, CreateProxyCredentials(user, password));
    SecureZeroMemory(password, sizeof(password));
    g_progress.expectedTotal = ExpectedTotal(*list);
    wchar_t className[128];
    _snwprintf(className, 127, L"Druvex Child-window%d", Host().NextClassNumber());
    className[127] = L'\0';
    d.className = className;
    LoadBackground(d);
    d.rtl = GetVariableMacroInt(L"RTLREADING") == 1;
    d.layout = LayoutFor(d.size.cx, d.rtl);
    const std::vector<std::wstring> texts = script_msg::ParseStringList(bundle, 5);
    for (size_t i = 0; i < 5; ++i)
        d.texts[i] = i < texts.size() ? Expand(texts[i]) : std::wstring();
    if (!RegisterWindowClass(d))
        return false;
    const POINT at = Placement(d, mainWindow);
    // WM_CREATE comes inside CreateWindowExW, and the window procedure finds the record through
    // g_dialog, so it must be there by now.
    g_dialog = std::move(dialog);
    HWND window = CreateWindowExW(0, d.className.c_str(), kDownloadWindowTitle, WS_POPUP | WS_VISIBLE, at.x, at.y,
                                  d.size.cx, d.size.cy, GetDesktopWindow(), nullptr, Host().Instance(), nullptr);
    if (!window) {
        g_dialog.reset();
        return false;
    }
    if (Host().ImeControl())
        ImmAssociateContext(window, nullptr);
    // Comes after creation because textBackground, which the animate control needs for its clip,
    // is set at the end of CreateBackBuffer.
    PlayAnimation(d);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    return true;
}

void DeleteDownloadDialog()
{
    if (!g_dialog)
        return;
    // The window goes first, since WM_DESTROY needs the record and WM_ERASEBKGND the back buffer.
    // The record goes last, and with it the fonts and the hold on the list.
    if (g_dialog->window)
        DestroyWindow(g_dialog->window);
    ReleaseBackBuffer(*g_dialog);
    g_dialog.reset();
}

HWND DownloadDialogWindow()
{
    return g_dialog ? g_dialog->window : nullptr;
}

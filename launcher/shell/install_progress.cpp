// The window keeps copies of everything it shows: the request's strings are valid only for the
// call, and the cancel event is duplicated so that the engine may close its own handle at any time.
#include "install_progress.h"
#include <commctrl.h>
#include <imm.h>
#include <algorithm>
#include <cwchar>
#include <memory>
#include "ctrl_table.h"
#include "dialog_common.h"
#include "dialog_host.h"
#include "image_table.h"
#include "input_method.h"
#include "launcher_module.h"
#include "main_window_ids.h"
#include "win_handles.h"

namespace shell {

using namespace controls;

namespace {

// Builds and runs one popup from a single record, g_progress, which the window procedure and the
// public functions share. Creation loads the background, derives the layout from its width, takes
// the texts and only then makes the window, whose WM_CREATE adds the children and the back buffer.
// Later updates change the record first and then message the window, which copies the record into
// its controls. Teardown runs the other way: WM_DESTROY gives back children, image reference and
// DCs, and the class and the record go after the window.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Six minutes. WM_TIMER kills the timer at its first tick, so it does not repeat.
constexpr UINT kCancelTimerMs = 360000;

struct ChildLayout {
    int x, y, width, height;
};

struct Layout {
    ChildLayout cancel, upper, lower, status, name, animation, bar;
};

// The whole state of the window. It must outlive the window, because the procedure uses it up to
// WM_NCDESTROY and the children draw with its fonts.
struct InstProgress {
    DialogFont normalFont, nameFont, boldFont;
    std::wstring appName;
    std::wstring texts[5];
    int percent = 0;
    win::UniqueHandle cancelEvent;
    UINT_PTR timer = 0;
    DispCtrlRecord background;
    bool backgroundHeld = false;  // the window holds a reference to the background in the image table
    // Borrowed from the image table: ReleaseBackground sets them to null and drops the table's
    // reference instead of deleting the bitmaps.
    HBITMAP bitmap = nullptr, mask = nullptr;
    SIZE size{};
    bool rtl = false;
    HWND window = nullptr;
    HDC windowDC = nullptr, backDC = nullptr;
    HBITMAP backBitmap = nullptr;
    HGDIOBJ backOld = nullptr;
    HWND cancel = nullptr, upper = nullptr, lower = nullptr, status = nullptr, name = nullptr, animation = nullptr,
         bar = nullptr;
    Layout layout{};
    // White until CreateBackBuffer samples the painted background.
    COLORREF staticBackground = RGB(255, 255, 255);
};

std::unique_ptr<InstProgress> g_progress;  // interface thread only

// Left to right uses fixed places; right to left derives them from the width and puts the
// animation on the right. With a width of 478 both give the same control widths: 478 - 97 = 381
// and 478 - 40 = 438, and the animation moves from x 22 to 408. The cancel button stays at one
// place in both.
Layout LayoutInstProgress(int width, bool rtl)
{
    Layout l;
    l.cancel = {203, 130, 76, 23};
    if (!rtl) {
        l.upper = {77, 63, 381, 24};
        l.lower = {77, 87, 381, 20};
        l.status = {20, 13, 438, 22};
        l.name = {20, 35, 438, 25};
        l.animation = {22, 65, 0, 0};
        l.bar = {77, 111, 381, 13};
    } else {
        l.upper = {20, 63, width - 97, 24};
        l.lower = {20, 87, width - 97, 20};
        l.status = {20, 13, width - 40, 22};
        l.name = {20, 35, width - 40, 25};
        l.animation = {width - 70, 65, 0, 0};
        l.bar = {20, 111, width - 97, 13};
    }
    return l;
}

void TakeTexts(InstProgress& p, const std::vector<std::wstring>& texts, HANDLE cancelEvent)
{
    // Missing entries become empty strings, so a shorter list also clears texts left from an
    // earlier call. Index 3 is the percent and is parsed after expansion.
    for (size_t i = 0; i < 5; ++i)
        p.texts[i] = i < texts.size() ? Dialogs().Expand(texts[i]) : std::wstring();
    p.percent = ProgressPercent(p.texts[3]);
    // Updates come without an event (UPDATEPROGRESSDLG sends 0): the installer's event stays, or
    // its cancel button would do nothing after the first update.
    if (!cancelEvent)
        return;
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), cancelEvent, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    p.cancelEvent.reset(copy);
}

// Needs p.window to be set, as it is the parent. A null font, or one without a handle, leaves the
// control with its default font.
HWND MakeChild(InstProgress& p, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int id,
               const ChildLayout& at, const DialogFont* font)
{
    HWND child = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, at.x, at.y, at.width,
                                 at.height, p.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 LauncherInstance(), nullptr);
    if (child && font && font->get())
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font->get()), FALSE);
    return child;
}

void CreateInstProgressChildren(InstProgress& p)
{
    // The fonts are made before the children, since MakeChild hands their handles over with
    // WM_SETFONT.
    p.normalFont = DialogFont(10, 96);
    p.nameFont = DialogFont(14, 96, FW_BOLD);
    p.boldFont = DialogFont(12, 96, FW_BOLD);
    SetWindowTextW(p.window, p.texts[1].c_str());
    // Right to left, only the upper line turns to right-aligned reading order; the other texts
    // keep their alignment and move with the layout.
    const DWORD upperStyle = p.rtl ? SS_RIGHT : 0;
    const DWORD upperExStyle = p.rtl ? WS_EX_RTLREADING : 0;
    p.cancel = MakeChild(p, L"BUTTON", p.texts[2].c_str(), BS_PUSHBUTTON | WS_TABSTOP, 0, IDC_PROGRESS_CANCEL,
                         p.layout.cancel, &p.normalFont);
    // The button starts hidden and disabled; WM_VIEW_PROGRESSPOS with 0 brings it up when a cancel
    // event is held.
    ShowWindow(p.cancel, SW_HIDE);
    EnableWindow(p.cancel, FALSE);
    if (p.cancelEvent.get()) {
        p.timer = Dialogs().NextTimerId();
        SetTimer(p.window, p.timer, kCancelTimerMs, nullptr);
    }
    p.upper = MakeChild(p, L"STATIC", p.texts[0].c_str(), upperStyle, upperExStyle, IDC_PROGRESS_UPPER,
                        p.layout.upper, &p.normalFont);
    p.lower = MakeChild(p, L"STATIC", p.texts[4].c_str(), 0, 0, IDC_PROGRESS_LOWER, p.layout.lower, &p.normalFont);
    p.status = MakeChild(p, L"STATIC", p.texts[1].c_str(), SS_RIGHT, 0, IDC_PROGRESS_STATUS, p.layout.status,
                         &p.normalFont);
    // A placeholder until SetInstProgressText gives the real name; ApplyInstProgressTexts leaves
    // this control alone.
    p.name = MakeChild(p, L"STATIC", L"Application Name", 0, 0, IDC_PROGRESS_NAME, p.layout.name, &p.nameFont);
    // The layout gives no size: without ACS_CENTER the control resizes itself to the clip when it
    // is opened.
    p.animation = MakeChild(p, ANIMATE_CLASSW, nullptr, ACS_TRANSPARENT, 0, IDC_PROGRESS_ANIMATION,
                            p.layout.animation, nullptr);
    // The mirrored style makes the bar fill from right to left.
    p.bar = MakeChild(p, PROGRESS_CLASSW, nullptr, 0, p.rtl ? WS_EX_LAYOUTRTL : 0, IDC_PROGRESS_BAR, p.layout.bar,
                      nullptr);
    SendMessageW(p.bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(p.bar, PBM_SETPOS, p.percent, 0);
    SendMessageW(p.bar, PBM_SETSTEP, 1, 0);
}

void CreateBackBuffer(InstProgress& p)
{
    HRGN region = CreateRectRgn(0, 0, p.size.cx, p.size.cy);
    // After a successful SetWindowRgn the system owns the region, so it is deleted here only when
    // the call fails.
    if (region && !SetWindowRgn(p.window, region, TRUE))
        DeleteObject(region);
    p.windowDC = GetDC(p.window);
    p.backDC = CreateCompatibleDC(p.windowDC);
    SetMapMode(p.backDC, GetMapMode(p.windowDC));
    // At least 1 by 1 pixel, so that a size of zero still asks for a valid bitmap.
    p.backBitmap = CreateCompatibleBitmap(p.windowDC, p.size.cx > 0 ? p.size.cx : 1, p.size.cy > 0 ? p.size.cy : 1);
    p.backOld = SelectObject(p.backDC, p.backBitmap);
    RECT all{0, 0, p.size.cx, p.size.cy};
    // White is the base that shows wherever the picture is transparent, or when there is no
    // picture.
    FillRect(p.backDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (p.bitmap)
        DrawTransparentBitmap(p.backDC, 0, 0, p.bitmap, p.mask, p.mask != nullptr, false);
    // Sampled after the picture is drawn, at the animation's corner, so that the transparent
    // animation gets the colour around it. A point outside the bitmap yields CLR_INVALID and white
    // stays.
    const COLORREF under = GetPixel(p.backDC, p.layout.animation.x, p.layout.animation.y);
    if (under != CLR_INVALID)
        p.staticBackground = under;
}

// Runs in WM_DESTROY, while the window that owns windowDC still exists. The old bitmap is selected
// back first, because a bitmap cannot be deleted while it is selected into a DC.
void ReleaseBackBuffer(InstProgress& p)
{
    if (p.backDC) {
        SelectObject(p.backDC, p.backOld);
        DeleteDC(p.backDC);
    }
    if (p.backBitmap)
        DeleteObject(p.backBitmap);
    if (p.windowDC)
        ReleaseDC(p.window, p.windowDC);
    p.backDC = p.windowDC = nullptr;
    p.backBitmap = nullptr;
}

// The flag makes a second call harmless: a failed creation may come here after WM_DESTROY has
// already dropped the reference.
void ReleaseBackground(InstProgress& p)
{
    if (p.backgroundHeld && ImageTable())
        ImageTable()->DeleteTergetBmpDC(p.background.file.c_str());
    p.backgroundHeld = false;
    p.bitmap = p.mask = nullptr;
}

// After its window is gone (or was never made): the class goes and the record with it, so that
// the next request may make a new window and nothing routes messages to a dead one.
void ForgetInstProgress()
{
    if (!g_progress)
        return;
    // A class cannot be unregistered while a window of it exists, so callers destroy the window
    // first.
    if (g_progress->background.className[0])
        UnregisterClassW(g_progress->background.className, LauncherInstance());
    g_progress.reset();
}

void ApplyInstProgressTexts(InstProgress& p)
{
    SetWindowTextW(p.window, p.texts[1].c_str());
    SetWindowTextW(p.cancel, p.texts[2].c_str());
    SetWindowTextW(p.upper, p.texts[0].c_str());
    SetWindowTextW(p.lower, p.texts[4].c_str());
    SetWindowTextW(p.status, p.texts[1].c_str());
    SendMessageW(p.bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(p.bar, PBM_SETPOS, p.percent, 0);
    SendMessageW(p.bar, PBM_SETSTEP, 1, 0);
    // The static texts are drawn without a background of their own; without erasing the parent the
    // new text would be painted over the old one.
    RedrawWindow(p.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ShowCancel(InstProgress& p, bool show)
{
    ShowWindow(p.cancel, show ? SW_SHOW : SW_HIDE);
    EnableWindow(p.cancel, show ? TRUE : FALSE);
}

// Swallows Alt+Space, Alt+F4, the keyboard's way into the system menu and minimising. Alt+F4 has
// to stop here, before DefWindowProcW turns it into a close command.
LRESULT OnSystemKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN && (wParam == VK_SPACE || wParam == VK_F4))
        return 0;
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
    // before comparing.
    if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MINIMIZE))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK InstProgressWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    InstProgress* p = g_progress.get();
    // Messages sent before WM_CREATE find p->window still null and pass this test; once it is set,
    // any other window gets default handling.
    if (!p || (p->window && p->window != window))
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // CreateWindowExW has not returned yet, so the handle is stored here for the children and
        // the back buffer.
        p->window = window;
        CreateInstProgressChildren(*p);
        CreateBackBuffer(*p);
        return 0;
    case WM_ERASEBKGND:
        // Erasing copies the prepared picture, so nothing is composed again at each repaint.
        BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, p->size.cx, p->size.cy, p->backDC, 0, 0, SRCCOPY);
        return 1;
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), p->staticBackground);
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The null brush leaves the parent's picture visible behind the texts.
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_COMMAND:
        // Cancelling only signals the installer through the duplicated event; the window stays
        // until it is destroyed by request or closed.
        if (LOWORD(wParam) == IDC_PROGRESS_CANCEL && p->cancelEvent.get())
            SetEvent(p->cancelEvent.get());
        return 0;
    case WM_VIEW_PROGRESSPOS:
        KillTimer(window, p->timer);
        // The script asked for a cancellable installer: its button appears.
        ShowCancel(*p, wParam == 0 && p->cancelEvent.get());
        // Position 0 starts the six minutes afresh; any other value leaves the timer stopped and
        // the button hidden.
        if (wParam == 0)
            SetTimer(window, p->timer, kCancelTimerMs, nullptr);
        return 0;
    case WM_TIMER:
        KillTimer(window, wParam);
        return 0;
    case WM_VIEW_PROGRESSTEXT:
        ApplyInstProgressTexts(*p);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
        return OnSystemKeys(window, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return ImeControlled() ? DispCtrlDefProc(message, window, wParam, lParam, 0)
                               : DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
        // Closed from outside (the task list, another program): the same end as a destroy request.
        DestroyWindow(window);
        // Comes after DestroyWindow, whose WM_DESTROY and WM_NCDESTROY still work on the record. p
        // is dangling from here on, so the case returns at once.
        ForgetInstProgress();
        return 0;
    case WM_DESTROY:
        for (HWND child : {p->cancel, p->upper, p->lower, p->status, p->name, p->animation, p->bar})
            if (child)
                DestroyWindow(child);
        ReleaseBackground(*p);
        ReleaseBackBuffer(*p);
        return 0;
    case WM_NCDESTROY:
        // From here InstProgressWindow returns null, and updates are refused even while the record
        // still exists.
        p->window = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        if (IsQueryCancelAutoPlay(message))
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Fills in the background record and takes a reference in the image table. When the table or the
// picture is missing it returns false with size 0 by 0 and no bitmap; the caller carries on
// without a picture.
bool LoadBackground(InstProgress& p)
{
    InitDispCtrlRecord(p.background);
    // Cut to 259 characters, which is MAX_PATH less the terminator.
    p.background.file = Dialogs().Expand(L"%BITMAP%\\PROGRESS_BG.BMP").substr(0, 259);
    p.background.transparent = true;
    p.background.transparentColor = kMagenta;
    CImageRCCtrl* images = ImageTable();
    if (!images || !images->AddTergetBmpDC(p.background.file.c_str(), p.background))
        return false;
    // Set only after the table accepted the file, so that ReleaseBackground gives back exactly
    // what was taken.
    p.backgroundHeld = true;
    images->GetTergetBmpDC(p.background.file.c_str(), &p.bitmap, &p.mask);
    p.size = BitmapSize(p.bitmap);
    return true;
}

void PlayAnimation(InstProgress& p)
{
    if (!p.animation)
        return;
    const std::wstring clip = Dialogs().Expand(L"%SRC%\\RES\\PROGRESS_ANIME\\progress.avi");
    SetWindowPos(p.animation, nullptr, p.layout.animation.x, p.layout.animation.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // ACM_PLAY follows only a successful open. It repeats without end (-1) from frame 0 to the
    // last frame (0xFFFF); a clip that cannot be opened leaves the window without an animation.
    if (SendMessageW(p.animation, ACM_OPENW, 0, reinterpret_cast<LPARAM>(clip.c_str())))
        SendMessageW(p.animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
}

// The place the window asks for, moved into the work area of the monitor it falls on: below the
// main window it may otherwise leave the screen, and its cancel button with it.
POINT PlaceInWorkArea(int x, int y, SIZE size)
{
    RECT wanted{x, y, x + size.cx, y + size.cy};
    MONITORINFO monitor{sizeof(monitor)};
    if (!GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor))
        return POINT{x, y};
    const RECT& work = monitor.rcWork;
    // The outer max wins, so a window larger than the work area keeps its top left corner visible.
    // With a work area from 0 to 1040 and a height of 160, a wanted y of 900 becomes 880; with a
    // height of 1200 it becomes 0.
    return POINT{std::max(std::min(x, static_cast<int>(work.right - size.cx)), static_cast<int>(work.left)),
                 std::max(std::min(y, static_cast<int>(work.bottom - size.cy)), static_cast<int>(work.top))};
}

}  // namespace

// Reads leading digits and ignores what follows: "45%" gives 45, "250" gives 100, "-5" and "abc"
// give 0. A number too large for long is returned by wcstol as the largest long and so ends at 100
// as well.
int ProgressPercent(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const long value = wcstol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || value < 0)
        return 0;
    return value > 100 ? 100 : static_cast<int>(value);
}

bool CreateInstProgressWindow(const std::vector<std::wstring>& texts, HANDLE cancelEvent)
{
    // An existing window is left as it is; changes to it go through UpdateInstProgress.
    if (g_progress)
        return false;
    auto progress = std::make_unique<InstProgress>();
    InstProgress& p = *progress;
    p.rtl = RightToLeft();
    LoadBackground(p);
    // Needs the width that LoadBackground has just found.
    p.layout = LayoutInstProgress(p.size.cx, p.rtl);
    TakeTexts(p, texts, cancelEvent);
    if (!RegisterCtrlClass(p.background, InstProgressWndProc, 0, LoadCursorW(nullptr, IDC_ARROW),
                           static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))) {
        // The record is still local and goes at return, but the table's reference has to be given
        // back by hand.
        ReleaseBackground(p);
        return false;
    }
    RECT desktop{}, main{};
    GetClientRect(GetDesktopWindow(), &desktop);
    GetWindowRect(Dialogs().MainWindow(), &main);
    // Centred on the desktop, with the top 60 pixels above the main window's lower edge: for a
    // desktop of 1920 and a width of 478, x is 960 - 239 = 721.
    const POINT at = PlaceInWorkArea(desktop.right / 2 - p.size.cx / 2, std::max(0, static_cast<int>(main.bottom) - 60),
                                     p.size);
    const int x = at.x, y = at.y;
    // The record must be in place before CreateWindowExW, which sends WM_CREATE before it returns.
    // The move passes on the pointer alone, so p still refers to the same record.
    g_progress = std::move(progress);
    HWND window = CreateWindowExW(0, p.background.className, L"Druvex Progress Dialog",
                                  WS_POPUP | WS_VISIBLE | WS_TABSTOP, x, y, p.size.cx, p.size.cy, GetDesktopWindow(),
                                  nullptr, LauncherInstance(), nullptr);
    if (!window) {
        ReleaseBackground(p);
        ForgetInstProgress();
        return false;
    }
    // The class carries the program's icon in both sizes, as the main window's does.
    const HICON icon = LoadIconW(LauncherInstance(), MAKEINTRESOURCEW(kIconResource));
    SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    SetClassLongPtrW(window, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(icon));
    // Takes the input context away from this window, so no input method composes in it.
    if (ImeControlled())
        ImmAssociateContext(window, nullptr);
    PlayAnimation(p);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    return true;
}

// The record changes at once, while the controls follow by a posted message, so the caller does
// not wait. Several quick updates all show the newest texts.
bool UpdateInstProgress(const std::vector<std::wstring>& texts, HANDLE cancelEvent)
{
    if (!g_progress || !g_progress->window)
        return false;
    TakeTexts(*g_progress, texts, cancelEvent);
    PostMessageW(g_progress->window, WM_VIEW_PROGRESSTEXT, 0, 0);
    return true;
}

void SetInstProgressText(const std::wstring& name)
{
    if (!g_progress || !g_progress->window)
        return;
    g_progress->appName = Dialogs().Expand(name);
    // The name is set directly because the posted message does not carry it; that message redraws
    // the window so the old name is erased.
    SetWindowTextW(g_progress->name, g_progress->appName.c_str());
    PostMessageW(g_progress->window, WM_VIEW_PROGRESSTEXT, 0, 0);
}

void SetInstProgressCancellable(WORD position)
{
    if (g_progress && g_progress->window)
        SendMessageW(g_progress->window, WM_VIEW_PROGRESSPOS, position, 0);
}

// Also clears a record whose window is already gone. The window goes first, since its last
// messages still need the record.
void DestroyInstProgress()
{
    if (!g_progress)
        return;
    if (g_progress->window)
        DestroyWindow(g_progress->window);
    ForgetInstProgress();
}

HWND InstProgressWindow()
{
    return g_progress ? g_progress->window : nullptr;
}

}  // namespace shell

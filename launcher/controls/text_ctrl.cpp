// Text control: word-wrapped TEXT in its AREA, grown when the text needs more room.
#include "text_ctrl.h"
#include <imm.h>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"

namespace controls {
namespace {

// Creates the text control's window and draws its text, with font, measuring and drawing helpers
// that work on whatever DC the record's windowDC holds. CreateText leaves the record for WM_CREATE
// to pick up, and WM_PAINT lends its DC to the record, selects the font, draws and puts both back.
// A font must be selected before anything is measured, since the sizes depend on it. Measuring and
// drawing share these tab settings, so that the measured box fits the drawn text.
DRAWTEXTPARAMS TabParams()
{
    DRAWTEXTPARAMS params{sizeof(params)};
    params.iTabLength = 4;
    return params;
}

int TextCount(const TextRecord& text)
{
    return static_cast<int>(text.text.size());  // the stored length counts the NUL: minus one
}

LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // WM_CREATE arrives while CreateText is still inside CreateWindowExW, so the record is
        // fetched from where SetCreatingRecord put it. Returning -1 makes the creation fail and
        // CreateText return false.
        DispCtrlRecord* r = CreatingRecord(kKindText);
        if (!r)
            return -1;
        r->window = window;
        r->client = RECT{0, 0, r->area.right - r->area.left, r->area.bottom - r->area.top};
        r->paint = r->client;
        InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        DispCtrlRecord* r = Host().FindByWindow(window);
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a record, because a window that is never
        // validated keeps receiving WM_PAINT.
        HDC dc = BeginPaint(window, &ps);
        if (r && r->text) {
            HDC kept = r->windowDC;
            r->windowDC = dc;
            SelectDispFont(*r);
            DrawTextCtrl(*r);
            // This has to happen while windowDC is still the paint DC, as the old font is selected
            // back into that one.
            DeselectDispFont(*r);
            r->windowDC = kept;
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claiming the background as erased leaves what lies behind the text visible.
        return 1;
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindText);
    }
}

bool CreateText(DispCtrlRecord& r)
{
    if (!RegisterCtrlClass(r, TextWndProc, CS_HREDRAW | CS_VREDRAW, nullptr,
                           static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))))
        return false;
    DWORD exStyle = WS_EX_TRANSPARENT | (r.rtl ? WS_EX_RTLREADING | WS_EX_RIGHT : 0);
    SetCreatingRecord(kKindText, &r);
    HWND window = CreateWindowExW(exStyle, r.className, L"Druvex Text",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r.area.left, r.area.top,
                                  r.area.right - r.area.left, r.area.bottom - r.area.top, Host().MainWindow(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(r.id)), Host().Instance(), nullptr);
    if (!window)
        return false;
    // A null context turns the input method editor off for this window.
    if (Host().ImeControl())
        ImmAssociateContext(window, nullptr);
    SetWindowSizeAgain(window, r.area.right - r.area.left, r.area.bottom - r.area.top);
    if (!r.enable)
        EnableWindow(window, FALSE);
    ShowWindow(window, r.visible ? SW_SHOWNA : SW_HIDE);
    return true;
}

void DestroyText(DispCtrlRecord& r)
{
    Host().ResetTimerIds();
    if (r.window)
        DestroyWindow(r.window);
    r.window = nullptr;
    r.windowDC = nullptr;
}

void DrawTextNothing(DispCtrlRecord&) {}  // the invalidation that follows repaints it

}  // namespace

const KindOps* TextKindOps()
{
    static const KindOps ops{kKindText, CreateText, DrawTextNothing, DestroyText};
    return &ops;
}

int DrawTextRtl(HDC dc, bool rtl, const wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    UINT oldAlign = 0;
    // The old alignment is restored below, so later output on the same DC is not affected.
    if (rtl)
        oldAlign = SetTextAlign(dc, GetTextAlign(dc) | TA_RTLREADING);
    int result = DrawTextExW(dc, const_cast<wchar_t*>(text), count, rect, format, params);
    if (rtl)
        SetTextAlign(dc, oldAlign);
    return result;
}

void InitLogFont(int points, bool smoothing, LOGFONTW& font, bool bold)
{
    font = LOGFONTW{};
    // A negative height asks for the character height without internal leading: 12 points give
    // -16. Zero points leave the size to the system's default.
    font.lfHeight = points ? -MulDiv(points, 96, 72) : 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfQuality = smoothing ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
}

// Only the low two bits of align get through, so 6 counts as 2 and no higher bit can switch on
// another format flag.
UINT MeasureFlags(int align) { return 0x450u | static_cast<UINT>(align & 3); }
UINT DrawFlags(int align) { return 0xD0u | static_cast<UINT>(align & 3); }

SIZE MeasureText(DispCtrlRecord& r, RECT bounds)
{
    DRAWTEXTPARAMS params = TabParams();
    // With these flags the call changes bounds to the size the text needs and draws nothing;
    // bounds is a copy, so the caller's rectangle stays.
    DrawTextRtl(r.windowDC, r.rtl, r.text->text.c_str(), TextCount(*r.text), &bounds, MeasureFlags(r.align),
                &params);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void SelectDispFont(DispCtrlRecord& r)
{
    if (!r.text || !r.windowDC)
        return;
    BOOL smoothing = FALSE;
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    LOGFONTW lf;
    InitLogFont(r.text->fontSize, smoothing != FALSE, lf, r.text->bold);
    lf.lfCharSet = Host().Charset();
    wcsncpy(lf.lfFaceName, r.text->face.c_str(), 31);
    lf.lfFaceName[31] = L'\0';
    // A font still held from an earlier call is released before r.font is overwritten, otherwise
    // its handle would leak.
    DeselectDispFont(r);
    r.font = CreateFontIndirectW(&lf);
    r.oldFont = SelectObject(r.windowDC, r.font);
    SetMapperFlags(r.windowDC, 0);
}

void DeselectDispFont(DispCtrlRecord& r)
{
    if (!r.font)
        return;
    // GDI fonts must not be deleted while selected, so the old one goes back first. Clearing both
    // fields makes a second call do nothing.
    if (r.oldFont && r.windowDC)
        SelectObject(r.windowDC, r.oldFont);
    DeleteObject(r.font);
    r.font = nullptr;
    r.oldFont = nullptr;
}

RECT TextFocusRect(DispCtrlRecord& r, bool rtl)
{
    RECT measured = r.client;
    DRAWTEXTPARAMS params = TabParams();
    DrawTextRtl(r.windowDC, r.rtl, r.text->text.c_str(), TextCount(*r.text), &measured, MeasureFlags(r.align),
                &params);
    // The measured box is moved to the right edge with its width kept: 0 to 120 in a paint area
    // ending at 200 becomes 80 to 200, and the margins below make that 78 to 201.
    if (rtl) {
        int width = measured.right - measured.left;
        measured.right = r.paint.right;
        measured.left = r.paint.right - width;
    }
    return RECT{measured.left - 2, measured.top - 2, measured.right + 1, measured.bottom + 1};
}

void DrawTextCtrl(DispCtrlRecord& r)
{
    if (!r.text || r.text->text.empty() || !r.windowDC)
        return;
    SIZE need = MeasureText(r, r.client);
    int width = r.area.right - r.area.left;
    int height = r.area.bottom - r.area.top;
    // Each dimension grows on its own, with the top left corner fixed and area, client and paint
    // kept in step. An area of 100 by 20 whose text needs 90 by 40 becomes 100 by 40. Nothing here
    // shrinks it again.
    if (width < need.cx || height < need.cy) {
        if (width < need.cx) {
            r.area.right = r.area.left + need.cx;
            r.client.right = r.client.left + need.cx;
            r.paint.right = r.paint.left + need.cx;
        }
        if (height < need.cy) {
            r.area.bottom = r.area.top + need.cy;
            r.client.bottom = r.client.top + need.cy;
            r.paint.bottom = r.paint.top + need.cy;
        }
        // Without growToFit only the record's rectangles grow, and the window keeps its size.
        if (r.text->growToFit && r.window)
            MoveWindow(r.window, r.area.left, r.area.top, r.area.right - r.area.left, r.area.bottom - r.area.top,
                       TRUE);
    }
    SetBkMode(r.windowDC, TRANSPARENT);
    SetTextColor(r.windowDC, r.enable ? r.text->textColor : r.text->disableColor);
    // Drawing gets a copy, so that the call cannot alter the record's client rectangle.
    RECT box = r.client;
    DRAWTEXTPARAMS params = TabParams();
    DrawTextRtl(r.windowDC, r.rtl, r.text->text.c_str(), TextCount(*r.text), &box, DrawFlags(r.align), &params);
    if (r.focusMark) {
        RECT focus = TextFocusRect(r, r.rtl);
        DrawFocusRect(r.windowDC, &focus);
    }
}

}  // namespace controls

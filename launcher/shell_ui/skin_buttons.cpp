// The three skinned kinds share one state model (record state 0-7) and one input model:
// pointer hover/press/release and Enter/Space through the control table's key rules.
// Each reports activation to the main window as WM_COMMAND with DCN_STATE.
#include "skin_buttons.h"
#include <imm.h>
#include <windowsx.h>
#include <cwchar>
#include "ctrl_table.h"
#include "engine_bridge.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "screen_syntax.h"
#include "shell_log.h"
#include "shell_state.h"
#include "text_ctrl.h"

namespace shell {
namespace {

// Draws picture buttons, check boxes and radio buttons from bitmap files and turns pointer and key
// input into state changes. The KindOps tables at the end publish the create, draw and destroy
// functions of each kind. CreateSkin makes the window, and its WM_CREATE sets up the back buffer
// and registers the images. Drawing goes into that back buffer, and WM_PAINT merely copies it to
// the screen. Press and key state is kept once per kind, not per control, so controls of one kind
// share it and DestroySkin must drop pointers to a record that goes away.
constexpr DWORD kDebounceMs = 150;

// Shared by the picture buttons and reset whenever one of them gets WM_CREATE. The value
// 0xFFFFFFFF in the two time fields means that nothing has been released yet, so the first press
// is not held back by the debounce time.
struct ButtonInteraction {
    DispCtrlRecord* pressed = nullptr;
    bool pressing = false;
    bool keyAccepted = false;
    bool keySuppressed = false;
    bool clickSuppressed = false;
    DWORD lastKeyUp = 0xFFFFFFFF;
    DWORD lastButtonUp = 0xFFFFFFFF;
    // Mouse presses and key presses are ignored until a picture button has received WM_PAINT, so
    // input left over from an earlier screen does not act on a button that has not been painted.
    bool firstPaintPending = true;
    // Set when the next WM_MOUSEMOVE has to request tracking again. Windows drops a leave request
    // once it has delivered WM_MOUSELEAVE, so that message sets the flag back to true.
    bool armTracking = true;
};

struct ToggleInteraction {
    DispCtrlRecord* pressed = nullptr;
    bool pressing = false;
    bool keyDownSeen = false;
    bool armTracking = true;
};

ButtonInteraction g_button;
ToggleInteraction g_check;
ToggleInteraction g_radio;

// Gives the state part of a button's file name. States 2 and 3 share one picture, and a state
// without its own case, such as 0, uses the OFF picture.
const wchar_t* ButtonStateWord(int state)
{
    switch (state) {
    case 1: return L"ON";
    case 2:
    case 3: return L"DISABLE";
    case 5: return L"ONMOUSE";
    default: return L"OFF";
    }
}

// An expansion of 260 characters or more comes back as an empty string, because the paths made
// from it are built in buffers of 260 characters.
std::wstring BitmapFolder()
{
    std::wstring folder = engine::Expand(L"%BITMAP%");
    return folder.size() < 260 ? folder : std::wstring();
}

// Returns an empty string when the path does not fit. _snwprintf gives a negative value for text
// that is too long, and exactly 260 when the text fills the buffer with no room for the
// terminator; both are rejected, so path is terminated when it is returned.
std::wstring Format(const wchar_t* format, const std::wstring& folder, const wchar_t* a, const wchar_t* b)
{
    wchar_t path[260];
    int n = _snwprintf(path, _countof(path), format, folder.c_str(), a, b);
    if (n < 0 || n >= static_cast<int>(_countof(path)))
        return std::wstring();
    return path;
}

// While the mouse is captured, a pointer left of or above the control has negative coordinates, so
// they must be read as signed values. PtInRect counts the left and top edges as inside but not the
// right and bottom ones.
bool PointInClient(const DispCtrlRecord& r, LPARAM lParam)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r.client, p) != FALSE;
}

// OnPaint just copies the back buffer, so a state change needs both steps: the drawing, and then
// the invalidation that brings the next WM_PAINT.
void Redraw(DispCtrlRecord& r)
{
    RedrawDispCtrl(r);
    InvalidateCtrl(r);
}

// ---- drawing ----------------------------------------------------------------------------

void DrawShadowText(DispCtrlRecord& copy, const DispCtrlRecord& button)
{
    // The copy supplies the geometry, font and text, while state, enable and focus mark are read
    // from the button itself. The text is drawn twice, the shadow first, so that the real colour
    // lies on top.
    if (!copy.text || copy.text->text.empty())
        return;
    HDC dc = copy.windowDC;
    SetBkMode(dc, TRANSPARENT);
    DRAWTEXTPARAMS params{sizeof(params)};
    params.iTabLength = 4;
    int count = static_cast<int>(copy.text->text.size());
    bool lit = button.state == 1 || button.state == 5;
    RECT shadow = copy.client;
    shadow.left += copy.rtl ? -1 : 1;
    shadow.top += 1;
    SetTextColor(dc, lit ? RGB(0, 0, 0) : copy.text->shadowColor);
    DrawTextRtl(dc, copy.rtl, copy.text->text.c_str(), count, &shadow, DrawFlags(copy.align), &params);
    // Being disabled outranks the lit states. A button with state 5 and enable false gets
    // disableColor here, although its shadow was drawn black because state 5 counts as lit.
    COLORREF colour = !button.enable ? copy.text->disableColor : lit ? RGB(255, 255, 255) : copy.text->textColor;
    SetTextColor(dc, colour);
    RECT box = copy.client;
    DrawTextRtl(dc, copy.rtl, copy.text->text.c_str(), count, &box, DrawFlags(copy.align), &params);
    if (!button.focusMark || button.state == 2 || button.state == 3)
        return;
    RECT focus;
    // DrawButtonText fills textFocus only when the text does not fit on one line. In the other
    // case, or when the widest word came out as 0 and the rectangle is therefore empty, the frame
    // is measured from the text.
    if (!IsRectEmpty(&copy.textFocus)) {
        focus = copy.textFocus;
        focus.left -= 2;
        focus.right += 2;
    } else {
        focus = TextFocusRect(copy, false);
        focus.left -= 3;
        focus.right += 2;
        focus.bottom += 2;
    }
    // Locals are destroyed in reverse order, so the two selections end before the pen's owner
    // does. Keep this order of declarations, since a GDI pen must not be deleted while it is
    // selected.
    GdiObject<HPEN> pen(CreatePen(PS_DOT, 1, copy.text->focusColor));
    SelectedObject selPen(dc, pen.get());
    SelectedObject selBrush(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, focus.left, focus.top, focus.right, focus.bottom);
}

// Finds the width of the widest blank-separated word that is narrower than limit. With limit 100
// and words of 40, 120 and 70 pixels the result is 70; if no word is narrow enough it is 0. Text
// without a blank returns its full width, even beyond limit.
int SearchMaxStringRect(HDC dc, const std::wstring& text, int limit)
{
    if (text.size() >= 2048) {
        LogLine(L"SearchMaxStringRect Str Copy Error");
        return 0;
    }
    SIZE size{};
    if (text.find(L' ') == std::wstring::npos) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int widest = 0;
    size_t start = 0;
    // The test includes start equal to the size, which happens after a trailing blank. substr then
    // yields an empty word of width 0, the next blank is not found and the loop ends.
    while (start <= text.size()) {
        size_t blank = text.find(L' ', start);
        std::wstring word = text.substr(start, blank == std::wstring::npos ? std::wstring::npos : blank - start);
        GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
        if (size.cx < limit && size.cx > widest)
            widest = size.cx;
        if (blank == std::wstring::npos)
            break;
        start = blank + 1;
    }
    return widest;
}

// Moves just the left and top edges, so the rectangles shrink or grow while the right and bottom
// edges stay. A client of 0,0,100,30 moved by 2,1 becomes 2,1,100,30, where MoveRects would give
// 2,1,102,31.
void OffsetEdges(DispCtrlRecord& copy, int dx, int dy)
{
    for (RECT* rect : {&copy.area, &copy.client, &copy.paint}) {
        rect->left += dx;
        rect->top += dy;
    }
}

void MoveRects(DispCtrlRecord& copy, int dx, int dy)
{
    for (RECT* rect : {&copy.area, &copy.client, &copy.paint})
        OffsetRect(rect, dx, dy);
}

// Works on a temporary text record, so the changes to rectangles, alignment and growToFit do not
// reach the button. Its windowDC is the button's back buffer, which sends the text drawing there
// instead of to the screen.
void DrawButtonText(DispCtrlRecord& r, int W, int H)
{
    if (!r.text)
        return;
    DispCtrlRecord copy;
    copy.kind = kKindText;
    copy.windowDC = r.backDC;
    copy.rtl = r.rtl;
    copy.enable = r.enable;
    copy.align = r.align;
    copy.area = r.area;
    copy.client = r.client;
    copy.paint = r.paint;
    copy.text = std::make_unique<TextRecord>(*r.text);
    SelectDispFont(copy);
    SIZE size{};
    GetTextExtentPoint32W(copy.windowDC, copy.text->text.c_str(), static_cast<int>(copy.text->text.size()), &size);
    // Text that is smaller than the button in both directions is centred by moving the rectangles:
    // with W 100 and a text width of 60 they shift by 20.
    if (size.cx < W && size.cy < H) {
        MoveRects(copy, (W - size.cx) / 2, (H - size.cy) / 2);
    } else {
        LogLine(L"CBmpBtnDispCtrl Button text overflows : %ls", copy.text->text.c_str());
        copy.align = 1;
        int dx = (W - size.cx) / 2;
        // Text that is too large gets room for two lines. With H 40 and a line height of 16 the
        // top moves by (40 - 32) / 2 = 4; negative shifts are cut to 0 below.
        int dy = (H - 2 * size.cy) / 2;
        MoveRects(copy, dx > 0 ? dx : 0, dy > 0 ? dy : 0);
        // The focus frame follows the widest word instead of the whole text. With W 100, a widest
        // word of 70 and client.left 0 it runs from 15 to 85, and it is two lines high.
        int m = SearchMaxStringRect(copy.windowDC, copy.text->text, W);
        copy.textFocus.left = (W - m) / 2 + copy.client.left;
        copy.textFocus.right = copy.textFocus.left + m;
        copy.textFocus.top = copy.client.top;
        copy.textFocus.bottom = copy.textFocus.top + 2 * size.cy;
    }
    // Lets the label move with the picture, for example when the button looks pushed in. The hover
    // state has no offset of its own and uses offOffset like state 0.
    POINT offset = r.state == 1 ? r.button.onOffset
                   : (r.state == 2 || r.state == 3) ? r.button.disableOffset
                                                     : r.button.offOffset;
    OffsetEdges(copy, offset.x, offset.y);
    copy.text->growToFit = false;
    DrawShadowText(copy, r);
    DeselectDispFont(copy);
}

// The handles are borrowed from the image table; nothing here deletes them.
struct Piece {
    HBITMAP bitmap = nullptr;
    HBITMAP mask = nullptr;
    SIZE size{};
};

// The bitmap stays null when the path is empty or there is no image table, and the size is then
// taken from that null handle.
Piece LookUpPiece(const DispCtrlRecord& r, wchar_t letter)
{
    Piece piece;
    std::wstring path = ButtonImagePath(r, letter, r.state);
    if (!path.empty() && Shell().images)
        Shell().images->GetTergetBmpDC(path.c_str(), &piece.bitmap, &piece.mask);
    piece.size = BitmapSize(piece.bitmap);
    return piece;
}

// Composes the button from a left, a middle and a right picture in a memory bitmap and copies the
// result to the back buffer in one step; the label goes on last. For right-to-left buttons the two
// end pictures change places.
void DrawButton(DispCtrlRecord& r)
{
    if (!r.backDC)
        return;
    Piece left = LookUpPiece(r, r.rtl ? L'R' : L'L');
    Piece centre = LookUpPiece(r, L'M');
    Piece right = LookUpPiece(r, r.rtl ? L'L' : L'R');
    int W = r.client.right;
    int H = r.client.bottom;
    int wL = left.size.cx, wM = centre.size.cx, wR = right.size.cx, hL = left.size.cy;
    bool t = r.transparent;
    bool m = r.rtl;
    MemoryDC work(r.backDC);
    // When the pictures add up to exactly the client width they are drawn at their own size.
    // Otherwise the ends keep their width and the middle is stretched.
    if (W == wL + wM + wR) {
        // If hL is 0 the height is raised to 1, because CreateCompatibleBitmap answers a zero size
        // with a 1 by 1 monochrome bitmap.
        GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(r.backDC, wL + wM + wR, hL > 0 ? hL : 1));
        SelectedObject sel(work.get(), bitmap.get());
        PaintCtrlBackground(r, work.get());
        DrawTransparentBitmap(work.get(), 0, 0, left.bitmap, left.mask, t, m);
        DrawTransparentBitmap(work.get(), wL, 0, centre.bitmap, centre.mask, t, m);
        DrawTransparentBitmap(work.get(), wL + wM, 0, right.bitmap, right.mask, t, m);
        if (!BitBlt(r.backDC, 0, 0, wL + wM + wR, hL, work.get(), 0, 0, SRCCOPY))
            LogLine(L"DispBmpButton StretchBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d",
                    static_cast<int>(GetLastError()), 0, 0, W, hL);
    } else {
        // W is the right edge minus the left edge, one less than the number of columns in the
        // window. With W 99 and ends 10 wide, the right end covers columns 90 to 99 and the middle
        // has 99 - 10 - 10 + 1 = 80 columns from 10 to 89, which fills the 100 columns of this
        // bitmap.
        GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(r.backDC, W + 1, H + 1));
        SelectedObject sel(work.get(), bitmap.get());
        PaintCtrlBackground(r, work.get());
        DrawTransparentBitmapEX(work.get(), 0, 0, wL, hL, left.bitmap, left.mask, t, m);
        DrawTransparentBitmapEX(work.get(), W - wR + 1, 0, wR, hL, right.bitmap, right.mask, t, m);
        int centreWidth = W - wR - wL + 1;
        // If the two ends already fill the width, the result is 0 or negative and the middle is
        // left out.
        if (centreWidth > 0)
            DrawTransparentBitmapEX(work.get(), wL, 0, centreWidth, hL, centre.bitmap, centre.mask, t, m);
        // The back buffer is W columns wide, one less than the composed bitmap. Left-to-right
        // buttons leave out the last column, right-to-left buttons the first.
        if (!BitBlt(r.backDC, 0, 0, W, hL, work.get(), r.rtl ? 1 : 0, 0, SRCCOPY))
            LogLine(L"DispBmpButton StretchBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d",
                    static_cast<int>(GetLastError()), 0, 0, W, hL);
    }
    DrawButtonText(r, W, H);
}

// Shared drawing of check boxes and radio buttons: background, one picture for the current state,
// then the label beside it.
void DrawToggle(DispCtrlRecord& r, const wchar_t* prefix, const wchar_t* errorName)
{
    if (!r.backDC)
        return;
    std::wstring path = CheckImagePath(r, prefix);
    HBITMAP bitmap = nullptr, mask = nullptr;
    if (path.empty() || !Shell().images || !Shell().images->GetTergetBmpDC(path.c_str(), &bitmap, &mask))
        bitmap = nullptr;  // no image for the state: background and text only
    SIZE size = BitmapSize(bitmap);
    int areaW = r.area.right - r.area.left;
    int areaH = r.area.bottom - r.area.top;
    // Right-to-left controls carry the picture at the right end. With an area 200 wide and a
    // picture 16 wide, x is 182 and the label may run from 0 to 176; left to right, the label
    // starts at 24.
    int x = r.rtl ? areaW - size.cx - 2 : 0;
    // The added 1 rounds an odd remainder up: height 21 and picture height 16 give 3, not 2.
    int y = (areaH - size.cy + 1) / 2;
    // The background is repainted even when there is no picture, since it has to cover the picture
    // and label of the previous state.
    PaintCtrlBackground(r, r.backDC);
    if (bitmap && !DrawTransparentBitmap(r.backDC, x, y, bitmap, mask, r.transparent, false))
        LogLine(L"%ls  bmp BitBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d", errorName,
                static_cast<int>(GetLastError()), x, y, size.cx, size.cy);
    if (!r.text)
        return;
    DispCtrlRecord copy;
    copy.kind = kKindText;
    copy.windowDC = r.backDC;
    copy.rtl = r.rtl;
    copy.enable = r.enable;
    copy.align = r.align;
    // DrawTextCtrl is given nothing but the copy, so the focus mark has to travel with it.
    // DrawButtonText can leave it out because DrawShadowText reads it from the button.
    copy.focusMark = r.focusMark;
    copy.area = r.area;
    copy.client = r.client;
    copy.paint = r.paint;
    copy.text = std::make_unique<TextRecord>(*r.text);
    // The font must be selected before MeasureText, because the label is centred vertically by the
    // measured height.
    SelectDispFont(copy);
    SIZE text = MeasureText(copy, copy.client);
    int start = r.rtl ? 0 : size.cx + 8;
    int dy = (areaH - text.cy + 1) / 2;
    OffsetEdges(copy, start, dy);
    if (r.rtl)
        for (RECT* rect : {&copy.area, &copy.client, &copy.paint})
            rect->right = rect->left + areaW - size.cx - 8;
    copy.text->growToFit = false;
    DrawTextCtrl(copy);
    DeselectDispFont(copy);
}

void DrawCheck(DispCtrlRecord& r) { DrawToggle(r, L"CHECKBOX", L"CCheckBoxDispCtrl"); }
void DrawRadio(DispCtrlRecord& r) { DrawToggle(r, L"RADIO", L"CRadioBtnDispCtrl"); }

// ---- images ---------------------------------------------------------------------------

std::vector<std::wstring> ButtonImages(const DispCtrlRecord& r)
{
    // Lists 3 pieces in 4 states, 12 paths. State 3 is missing because it shares its picture with
    // state 2.
    std::vector<std::wstring> paths;
    for (wchar_t piece : {L'L', L'M', L'R'})
        for (int state : {0, 1, 2, 5})
            paths.push_back(ButtonImagePath(r, piece, state));
    return paths;
}

// Lists the 8 pictures of a toggle kind, ON and OFF in four looks each. The names must agree with
// those that CheckImagePath builds, or drawing would ask the table for a picture that was not
// registered.
std::vector<std::wstring> ToggleImages(const wchar_t* prefix)
{
    std::vector<std::wstring> paths;
    std::wstring folder = BitmapFolder();
    for (const wchar_t* on : {L"ON", L"OFF"})
        for (const wchar_t* look : {L"ENABLE", L"DISABLE", L"ONMOUSE", L"PUSH"}) {
            // The prefix becomes part of the format string, so it must not contain a percent sign.
            // RADIO with ON and PUSH ends in RADIO_ON_PUSH.BMP.
            std::wstring format = std::wstring(L"%ls\\") + prefix + L"_%ls_%ls.BMP";
            paths.push_back(Format(format.c_str(), folder, on, look));
        }
    return paths;
}

std::vector<std::wstring> ImagesOf(const DispCtrlRecord& r)
{
    if (r.kind == kKindButton)
        return ButtonImages(r);
    return ToggleImages(r.kind == kKindRadio ? L"RADIO" : L"CHECKBOX");
}

void AddImages(DispCtrlRecord& r)
{
    if (!Shell().images)
        return;
    for (const std::wstring& path : ImagesOf(r))
        if (!path.empty())
            Shell().images->AddTergetBmpDC(path.c_str(), r);
}

// Builds the same path list as AddImages. The button's colour and size and the value of %BITMAP%
// must therefore stay the same between the two calls, or the paths removed would differ from those
// added.
void RemoveImages(DispCtrlRecord& r)
{
    if (!Shell().images)
        return;
    for (const std::wstring& path : ImagesOf(r))
        if (!path.empty())
            Shell().images->DeleteTergetBmpDC(path.c_str());
}

// ---- window procedures ------------------------------------------------------------------

LRESULT CommonTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind)
{
    // Takes the messages that a kind's own switch does not handle, and also those that arrive
    // while no record is found for the window, such as WM_NCCREATE, which comes before WM_CREATE
    // has stored the handle.
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_SYSKEYDOWN:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_SYSCOMMAND:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return DispCtrlDefProc(message, window, wParam, lParam, kind);
    case WM_DESTROY:
        if (kind != kKindRadio)
            return DispCtrlDefProc(message, window, wParam, lParam, kind);
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        // This message number is known only at run time, so it cannot be a case label. Answering 1
        // tells Windows to cancel AutoPlay.
        if (IsQueryCancelAutoPlay(message))
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Runs inside CreateWindowExW and picks up the record that CreateSkin announced through
// SetCreatingRecord just before. A null result makes the window procedure return -1, which makes
// the window creation fail.
DispCtrlRecord* OnCreate(HWND window, int kind)
{
    DispCtrlRecord* r = CreatingRecord(kind);
    if (!r)
        return nullptr;
    r->window = window;
    r->windowDC = GetDC(window);
    int w = r->area.right - r->area.left;
    int h = r->area.bottom - r->area.top;
    // Radio buttons get a back buffer one pixel larger each way, which matches the extra 1 their
    // WM_PAINT passes to OnPaint. The client rectangle below is the same for the three kinds.
    if (kind == kKindRadio)
        CreateBackBuffer(*r, w + 1, h + 1);
    else
        CreateBackBuffer(*r, w, h);
    r->client = RECT{0, 0, w, h};
    r->paint = r->client;
    AddImages(*r);
    InvalidateRect(window, nullptr, FALSE);
    return r;
}

// BeginPaint and EndPaint run even without a record or buffer, because they validate the window;
// otherwise Windows would keep sending WM_PAINT.
void OnPaint(HWND window, int extra)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (DispCtrlRecord* r = FindDispCtrlByHwnd(window); r && r->backDC)
        BitBlt(dc, 0, 0, r->client.right + extra, r->client.bottom + extra, r->backDC, 0, 0, SRCCOPY);
    EndPaint(window, &ps);
}

void ButtonMouseDown(DispCtrlRecord& r, LPARAM lParam)
{
    ButtonInteraction& b = g_button;
    if (b.firstPaintPending || b.pressing)
        return;
    DWORD now = GetTickCount();
    // A press less than 150 ms after the last release is dropped: with a release at tick 1000, a
    // press at 1100 is ignored and one at 1150 passes. The unsigned subtraction stays correct when
    // the tick counter wraps around.
    if (b.lastButtonUp != 0xFFFFFFFF && now - b.lastButtonUp < kDebounceMs) {
        if (!b.clickSuppressed)
            b.clickSuppressed = true;
        else
            b.lastButtonUp = now;
        return;
    }
    if (r.state == 2 || r.state == 3)
        return;
    ClearFocusMarks();
    // The window is one pixel larger than r.client in each direction, so a press can reach the
    // window and still fail this test.
    if (!PointInClient(r, lParam))
        return;
    b.pressed = &r;
    b.pressing = true;
    // With the capture set, the release arrives here even if the pointer has left the button, so
    // the press can be ended.
    SetCapture(r.window);
    // ButtonMouseUp sends the notification only if this mark is still set on release.
    r.focusMark = true;
    r.enable = true;
    if (r.state == 0 || r.state == 5)
        r.state = 1;
    Redraw(r);
    SetFocus(r.window);
}

// The time stored here starts the debounce period that the next mouse press is measured against.
void EndButtonPress()
{
    ReleaseCapture();
    g_button.lastButtonUp = GetTickCount();
    g_button.pressing = false;
    g_button.pressed = nullptr;
}

void ButtonMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ButtonInteraction& b = g_button;
    if (b.firstPaintPending || !b.pressing)
        return;
    if (b.clickSuppressed) {
        b.clickSuppressed = false;
        return;
    }
    DispCtrlRecord* pressed = b.pressed ? b.pressed : &r;
    // A release inside the button reports the activation while the state is still 1; a release
    // outside just resets the look. Either way the state ends at 0, and the next mouse move over
    // the button brings back the hover look.
    if (pressed->state == 1) {
        if (PointInClient(*pressed, lParam) && pressed->focusMark)
            SendStateNotification(*pressed);
        pressed->state = 0;
        Redraw(*pressed);
    }
    EndButtonPress();
}

// Passes one key press on to the control table and then ignores auto-repeat until WM_KEYUP clears
// keyAccepted.
void ButtonKeyDown(DispCtrlRecord& r, WPARAM key)
{
    (void)r;
    ButtonInteraction& b = g_button;
    if (b.keyAccepted || b.firstPaintPending)
        return;
    DWORD now = GetTickCount();
    if (b.lastKeyUp == 0xFFFFFFFF || now - b.lastKeyUp >= kDebounceMs) {
        b.keySuppressed = false;
        OnCtrlKeyDown(key);
        b.keyAccepted = true;
        return;
    }
    // Inside the debounce period the first key press is merely noted, and later ones restart the
    // period. After a release at 1000 and presses at 1100 and 1130, a press counts again from
    // 1280, so a key that keeps repeating faster than every 150 ms is not accepted while held.
    if (!b.keySuppressed)
        b.keySuppressed = true;
    else
        b.lastKeyUp = now;
}

void ButtonKeyUp(DispCtrlRecord& r, WPARAM key)
{
    ButtonInteraction& b = g_button;
    // Copied first because r must not be used once OnCtrlKeyUp has run.
    HWND window = r.window;
    if (!b.keyAccepted) {
        // A release without an accepted press is still forwarded for Enter and Space; other keys
        // just restart the debounce time.
        if (key == VK_RETURN || key == VK_SPACE)
            OnCtrlKeyUp(key);
        b.keyAccepted = false;
        b.keySuppressed = false;
        b.lastKeyUp = GetTickCount();
        return;
    }
    if (b.firstPaintPending || b.keySuppressed)
        return;
    OnCtrlKeyUp(key);
    b.keySuppressed = false;
    ReleasePushedButtons();
    b.keyAccepted = false;
    b.lastKeyUp = GetTickCount();
    // The key handling may have rebuilt the screen: look the record up again.
    DispCtrlRecord* self = FindDispCtrlByHwnd(window);
    if (self && self->state == 1 && key != VK_RETURN && key != VK_SPACE) {
        POINT p;
        GetCursorPos(&p);
        // A button still in state 1 after another key falls back to hover or normal, depending on
        // whether the pointer is over it.
        self->state = WindowFromPoint(p) == window ? 5 : 0;
        Redraw(*self);
    }
}

// WM_CREATE is handled before the look-up because OnCreate is what ties the record to this window.
// The button is drawn there too, so its back buffer has content before the first WM_PAINT.
LRESULT CALLBACK ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        g_button = ButtonInteraction{};
        DispCtrlRecord* r = OnCreate(window, kKindButton);
        if (!r)
            return -1;
        DrawButton(*r);
        return 0;
    }
    DispCtrlRecord* r = FindDispCtrlByHwnd(window);
    if (!r)
        return CommonTail(window, message, wParam, lParam, kKindButton);
    switch (message) {
    case WM_PAINT:
        g_button.firstPaintPending = false;
        OnPaint(window, 0);
        return 0;
    case WM_SETFOCUS:
        SetFocusMarkByHwnd(window);
        return 0;
    case WM_MOUSEMOVE:
        if (g_button.armTracking) {
            TrackMouseHover(window);
            g_button.armTracking = false;
        }
        // Hover starts from state 0 alone, so disabled and pressed buttons keep their look when
        // the pointer moves over them.
        if (!g_button.pressing && PointInClient(*r, lParam) && r->state == 0) {
            r->state = 5;
            Redraw(*r);
        }
        return 0;
    case WM_MOUSELEAVE:
        g_button.armTracking = true;
        if (!g_button.pressing && r->state == 5) {
            r->state = 0;
            Redraw(*r);
        }
        return 0;
    case WM_LBUTTONDOWN:
        ButtonMouseDown(*r, lParam);
        return 0;
    case WM_LBUTTONUP:
        ButtonMouseUp(*r, lParam);
        return 0;
    case WM_KEYDOWN:
        ButtonKeyDown(*r, wParam);
        return 0;
    case WM_KEYUP:
        ButtonKeyUp(*r, wParam);
        return 0;
    default:
        return CommonTail(window, message, wParam, lParam, kKindButton);
    }
}

// Clicks on a disabled control return before ClearFocusMarks, so the focus mark stays where it
// was.
void ToggleMouseDown(ToggleInteraction& t, DispCtrlRecord& r, LPARAM lParam)
{
    if (t.pressing || r.state == 2 || r.state == 3)
        return;
    ClearFocusMarks();
    if (!PointInClient(r, lParam))
        return;
    t.pressed = &r;
    t.pressing = true;
    SetCapture(r.window);
    r.focusMark = true;
    r.enable = true;
    // Remembers the old value in the pushed state: checked (1 or 4) becomes 6, unchecked (0 or 5)
    // becomes 7. The release uses this to switch over or to go back.
    r.state = (r.state == 1 || r.state == 4) ? 6 : 7;
    Redraw(r);
    // A radio button does not take the focus here; RadioMouseUp settles it through
    // FocusCheckedRadio.
    if (r.kind == kKindCheckBox)
        SetFocus(r.window);
}

// Returns to the value from before the press but without hover: 5 pressed to 7 ends at 0, and 4
// pressed to 6 ends at 1.
void UndoPress(DispCtrlRecord& r)
{
    if (r.state == 6)
        r.state = 1;
    else if (r.state == 7)
        r.state = 0;
}

void CheckMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ToggleInteraction& t = g_check;
    if (!t.pressing)
        return;
    DispCtrlRecord& p = t.pressed ? *t.pressed : r;
    if (PointInClient(p, lParam) && p.focusMark) {
        // 6 was checked before the press and becomes 0; 7 was unchecked and becomes 1. The new
        // state is stored before the notification, so the receiver finds the changed value in the
        // record.
        p.state = p.state == 6 ? 0 : p.state == 7 ? 1 : p.state;
        SendStateNotification(p);
    } else {
        UndoPress(p);
    }
    Redraw(p);
    ReleaseCapture();
    t.pressing = false;
    t.pressed = nullptr;
}

void RadioMouseUp(DispCtrlRecord& r, LPARAM lParam)
{
    ToggleInteraction& t = g_radio;
    if (!t.pressing)
        return;
    DispCtrlRecord& p = t.pressed ? *t.pressed : r;
    bool inside = PointInClient(p, lParam);
    if (inside && p.focusMark) {
        // The group is released before this button is set to 1, so the new choice stands whatever
        // the release did to the record. Clicking a radio button that is already chosen goes
        // through the same steps and notifies again.
        ReleaseRadioGroup(p);
        p.state = 1;
        SendStateNotification(p);
    } else {
        UndoPress(p);
    }
    Redraw(p);
    ReleaseCapture();
    t.pressing = false;
    t.pressed = nullptr;
    // Done last, when the capture and the press state are already cleared, since moving the focus
    // sends further messages to these windows.
    if (inside)
        FocusCheckedRadio(&p);
}

LRESULT ToggleWndProc(ToggleInteraction& t, int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        t = ToggleInteraction{};
        DispCtrlRecord* r = OnCreate(window, kind);
        if (!r)
            return -1;
        // Overrides the alignment in the record; the label's side depends on the reading direction
        // alone.
        r->align = r->rtl ? 2 : 0;
        return 0;
    }
    DispCtrlRecord* r = FindDispCtrlByHwnd(window);
    if (!r)
        return CommonTail(window, message, wParam, lParam, kind);
    switch (message) {
    case WM_PAINT:
        OnPaint(window, kind == kKindRadio ? 1 : 0);
        return 0;
    case WM_SETFOCUS:
        SetFocusMarkByHwnd(window);
        return 0;
    case WM_MOUSEMOVE:
        if (t.armTracking) {
            TrackMouseHover(window);
            t.armTracking = false;
        }
        if (!t.pressing && PointInClient(*r, lParam) && (r->state == 0 || r->state == 1)) {
            // Hover has one state per value, 5 for unchecked and 4 for checked, so WM_MOUSELEAVE
            // can restore 0 or 1 without further memory.
            r->state = r->state == 0 ? 5 : 4;
            // CheckImagePath has rows for states 4 to 7 only with enable set; without this the
            // hover picture would not be found.
            r->enable = true;
            Redraw(*r);
        }
        return 0;
    case WM_MOUSELEAVE:
        t.armTracking = true;
        if (!t.pressing && (r->state == 5 || r->state == 4)) {
            r->state = r->state == 5 ? 0 : 1;
            Redraw(*r);
        }
        return 0;
    case WM_LBUTTONDOWN:
        ToggleMouseDown(t, *r, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (kind == kKindCheckBox)
            CheckMouseUp(*r, lParam);
        else
            RadioMouseUp(*r, lParam);
        return 0;
    case WM_KEYDOWN:
        if (!t.keyDownSeen) {
            t.keyDownSeen = true;
            OnCtrlKeyDown(wParam);
        }
        return 0;
    case WM_KEYUP: {
        // A release counts only if a control of this kind saw the press, so a key pressed
        // elsewhere and released here after a focus change does nothing.
        bool seen = t.keyDownSeen;
        t.keyDownSeen = false;
        if (seen)
            OnCtrlKeyUp(wParam);
        return 0;
    }
    default:
        return CommonTail(window, message, wParam, lParam, kind);
    }
}

LRESULT CALLBACK CheckWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ToggleWndProc(g_check, kKindCheckBox, w, m, wp, lp); }
LRESULT CALLBACK RadioWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ToggleWndProc(g_radio, kKindRadio, w, m, wp, lp); }

// ---- create and destroy -------------------------------------------------------------------

struct CreateSpec {
    int kind;
    WNDPROC proc;
    const wchar_t* title;
};

// Buttons express being disabled through their state, the other two kinds through the enable flag.
bool StartsDisabled(const DispCtrlRecord& r)
{
    if (r.kind == kKindButton)
        return r.state == 2 || r.state == 3;
    return !r.enable;
}

bool CreateSkin(DispCtrlRecord& r, const CreateSpec& skin)
{
    // A hidden radio button counts as created although it gets no window, so later code must cope
    // with a record whose window was not set here.
    if (skin.kind == kKindRadio && !r.visible)
        return true;
    HCURSOR cursor = StartsDisabled(r) ? nullptr : Shell().handCursor;
    if (!RegisterCtrlClass(r, skin.proc, 0, cursor, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))))
        return false;
    DWORD exStyle = skin.kind == kKindButton ? WS_EX_TRANSPARENT : WS_EX_CONTROLPARENT;
    if (r.rtl)
        exStyle |= WS_EX_RTLREADING;
    // The area includes its right and bottom edges: 0 to 99 makes a window 100 wide.
    int w = r.area.right - r.area.left + 1;
    int h = r.area.bottom - r.area.top + 1;
    // Must come before CreateWindowExW, which sends WM_CREATE before it returns; OnCreate fetches
    // the record from there.
    SetCreatingRecord(skin.kind, &r);
    HWND window = CreateWindowExW(exStyle, r.className, skin.title,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r.area.left, r.area.top, w,
                                  h, Shell().mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(r.id)),
                                  Shell().instance, nullptr);
    if (!window)
        return false;
    if (Shell().imeCtrl)
        ImmAssociateContext(window, nullptr);
    SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!r.enable)
        EnableWindow(window, FALSE);
    ShowWindow(window, r.visible ? SW_SHOWNA : SW_HIDE);
    // A check box reports its starting value whether checked or not, and a radio button only if it
    // is the chosen one. A picture button has already drawn itself in WM_CREATE and reports
    // nothing.
    if (skin.kind == kKindCheckBox) {
        DrawCheck(r);
        SendStateNotification(r);
    } else if (skin.kind == kKindRadio) {
        DrawRadio(r);
        if (r.state == 1)
            SendStateNotification(r);
    }
    return true;
}

bool CreateButton(DispCtrlRecord& r) { return CreateSkin(r, {kKindButton, ButtonWndProc, L"Druvex Bitmap Button"}); }
bool CreateCheck(DispCtrlRecord& r) { return CreateSkin(r, {kKindCheckBox, CheckWndProc, L"Druvex CheckBox"}); }
bool CreateRadio(DispCtrlRecord& r) { return CreateSkin(r, {kKindRadio, RadioWndProc, L"Druvex RadioBtn"}); }

void DestroySkin(DispCtrlRecord& r)
{
    // The press state is dropped first, so no interaction struct keeps a pointer to a record that
    // is going away.
    if (g_button.pressed == &r)
        g_button = ButtonInteraction{};
    if (g_check.pressed == &r)
        g_check.pressed = nullptr, g_check.pressing = false;
    if (g_radio.pressed == &r)
        g_radio.pressed = nullptr, g_radio.pressing = false;
    RemoveImages(r);
    HWND window = r.window;
    ReleaseBackBuffer(r);
    if (window)
        DestroyWindow(window);
    // Cleared after DestroyWindow, so the record still holds the handle while the window receives
    // its last messages.
    r.window = nullptr;
}

}  // namespace

// For piece L, state 1, colour RED and size S the name is BTN_L_ON_RED_S.BMP. A path that does not
// fit in 260 characters gives an empty string, which callers treat as no picture.
std::wstring ButtonImagePath(const DispCtrlRecord& r, wchar_t piece, int state)
{
    std::wstring folder = BitmapFolder();
    wchar_t path[260];
    int n = _snwprintf(path, _countof(path), L"%ls\\BTN_%lc_%ls_%ls_%ls.BMP", folder.c_str(), piece,
                       ButtonStateWord(state), r.button.color.c_str(), r.button.size.c_str());
    if (n < 0 || n >= static_cast<int>(_countof(path)))
        return std::wstring();
    return path;
}

// Looks up the state and enable flag in the table. State 1 with enable false gives ON and DISABLE,
// while states 2 and 3 match with either flag. A pair without a row, such as state 4 with enable
// false, returns an empty string and DrawToggle then draws no picture.
std::wstring CheckImagePath(const DispCtrlRecord& r, const wchar_t* prefix)
{
    struct Row {
        int state;
        int enable;  // -1: any
        const wchar_t* on;
        const wchar_t* look;
    };
    static const Row rows[] = {
        {1, 1, L"ON", L"ENABLE"},  {1, 0, L"ON", L"DISABLE"},  {3, -1, L"ON", L"DISABLE"},
        {4, 1, L"ON", L"ONMOUSE"}, {6, 1, L"ON", L"PUSH"},     {0, 1, L"OFF", L"ENABLE"},
        {0, 0, L"OFF", L"DISABLE"}, {2, -1, L"OFF", L"DISABLE"}, {5, 1, L"OFF", L"ONMOUSE"},
        {7, 1, L"OFF", L"PUSH"},
    };
    for (const Row& row : rows)
        if (row.state == r.state && (row.enable < 0 || row.enable == (r.enable ? 1 : 0))) {
            std::wstring format = std::wstring(L"%ls\\") + prefix + L"_%ls_%ls.BMP";
            return Format(format.c_str(), BitmapFolder(), row.on, row.look);
        }
    return std::wstring();
}

// The table is a function-local static, so the pointer stays valid until the program ends and the
// caller must not free it.
const KindOps* ButtonKindOps()
{
    static const KindOps ops{kKindButton, CreateButton, DrawButton, DestroySkin};
    return &ops;
}

const KindOps* CheckBoxKindOps()
{
    static const KindOps ops{kKindCheckBox, CreateCheck, DrawCheck, DestroySkin};
    return &ops;
}

const KindOps* RadioKindOps()
{
    static const KindOps ops{kKindRadio, CreateRadio, DrawRadio, DestroySkin};
    return &ops;
}

}  // namespace shell

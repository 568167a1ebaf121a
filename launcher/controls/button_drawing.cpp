// Drawing of the skinned button family into each control's back buffer: the three-piece button
// with its shadowed text, and the check box and radio images beside their text.
#include <windows.h>
#include <cwchar>

#include "button_family.h"
#include "button_family_parts.h"
#include "control_host.h"
#include "debug_log.h"
#include "control_kinds.h"
#include "control_window.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "text_ctrl.h"

namespace controls::buttons {
namespace {

// Draws the text twice: first a shadow one pixel lower and one pixel to the right (to the left for
// right-to-left text), then the text itself on top. Text, colours and rectangles come from copy,
// but state, enable and focusMark are read from button, because DrawButtonText does not carry
// state and focusMark over into the copy.
void DrawShadowText(DispCtrlRecord& copy, const DispCtrlRecord& button)
{
    if (!copy.text || copy.text->text.empty())
        return;
    HDC dc = copy.windowDC;
    SetBkMode(dc, TRANSPARENT);
    DRAWTEXTPARAMS params{sizeof(params)};
    params.iTabLength = 4;
    int count = static_cast<int>(copy.text->text.size());
    // A pressed or hovered button counts as lit: white text on a black shadow replaces the
    // record's own colours.
    bool lit = button.state == kStateOn || button.state == kStateOffHover;
    RECT shadow = copy.client;
    shadow.left += copy.rtl ? -1 : 1;
    shadow.top += 1;
    SetTextColor(dc, lit ? RGB(0, 0, 0) : copy.text->shadowColor);
    DrawTextRtl(dc, copy.rtl, copy.text->text.c_str(), count, &shadow, DrawFlags(copy.align), &params);
    // The enable test comes first, so disabled text keeps disableColor even in a lit state.
    COLORREF colour = !button.enable ? copy.text->disableColor : lit ? RGB(255, 255, 255) : copy.text->textColor;
    SetTextColor(dc, colour);
    RECT box = copy.client;
    DrawTextRtl(dc, copy.rtl, copy.text->text.c_str(), count, &box, DrawFlags(copy.align), &params);
    if (!button.focusMark || IsDisabledState(button.state))
        return;
    RECT focus;
    // Only the overflow branch of DrawButtonText fills textFocus; for text that fits, the frame
    // comes from TextFocusRect.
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
    GdiObject<HPEN> pen(CreatePen(PS_DOT, 1, copy.text->focusColor));
    SelectedObject selPen(dc, pen.get());
    // With the hollow brush Rectangle draws just the dotted outline and does not cover the text
    // inside it.
    SelectedObject selBrush(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, focus.left, focus.top, focus.right, focus.bottom);
}

// Finds the widest blank-separated word that is still narrower than limit. Words of 40, 70 and 120
// pixels with a limit of 100 give 70; if no word fits, the result is 0. Text without a blank is
// measured whole and its width is returned even when it exceeds limit.
int SearchMaxStringRect(HDC dc, const std::wstring& text, int limit)
{
    if (text.size() >= 2048) {
        KVDebugLog(L"SearchMaxStringRect Str Copy Error");
        return 0;
    }
    SIZE size{};
    if (text.find(L' ') == std::wstring::npos) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int widest = 0;
    size_t start = 0;
    // A trailing blank leaves start equal to the text size; the empty last word then measures 0
    // and the loop ends.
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

// Moves only the left and top edges, so a positive offset makes the rectangles smaller; MoveRects
// shifts them whole.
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

// Lays the caption out on a private copy that draws into the button's back buffer, so the changes
// to alignment, rectangles and text record never reach the button. The font must be selected
// before the text is measured and deselected at the end.
void DrawButtonText(DispCtrlRecord& r, int W, int H)
{
    if (!r.text)
        return;
    DispCtrlRecord copy;
    copy.kind = kKindText;
    copy.windowDC = r.back.dc();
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
    // Text that fits is centred by shifting the rectangles: W 100 and a text width of 60 move them
    // right by 20.
    if (size.cx < W && size.cy < H) {
        MoveRects(copy, (W - size.cx) / 2, (H - size.cy) / 2);
    } else {
        KVDebugLog(L"CBmpBtnDispCtrl Button text overflows : %ls", copy.text->text.c_str());
        // Text that does not fit is placed as two lines: H 40 and a line height of 16 give dy 4.
        // Text wider than the button makes dx negative, and the clamp then keeps it at the left
        // edge.
        copy.align = 1;
        int dx = (W - size.cx) / 2;
        int dy = (H - 2 * size.cy) / 2;
        MoveRects(copy, dx > 0 ? dx : 0, dy > 0 ? dy : 0);
        int m = SearchMaxStringRect(copy.windowDC, copy.text->text, W);
        // The focus frame spans the widest fitting word, centred, and two lines of height: W 100
        // and m 70 give 15 to 85 from the client's left edge.
        copy.textFocus.left = (W - m) / 2 + copy.client.left;
        copy.textFocus.right = copy.textFocus.left + m;
        copy.textFocus.top = copy.client.top;
        copy.textFocus.bottom = copy.textFocus.top + 2 * size.cy;
    }
    POINT offset = r.state == kStateOn ? r.button.onOffset
                   : IsDisabledState(r.state) ? r.button.disableOffset
                                                     : r.button.offOffset;
    OffsetEdges(copy, offset.x, offset.y);
    copy.text->growToFit = false;
    DrawShadowText(copy, r);
    DeselectDispFont(copy);
}

// Bitmap and mask belong to the image table; the drawing code uses them and does not free them.
struct Piece {
    HBITMAP bitmap = nullptr;
    HBITMAP mask = nullptr;
    SIZE size{};
};

Piece LookUpPiece(const DispCtrlRecord& r, wchar_t letter)
{
    Piece piece;
    std::wstring path = ButtonImagePath(r, letter, r.state);
    if (!path.empty() && Host().Images())
        Host().Images()->GetTergetBmpDC(path.c_str(), &piece.bitmap, &piece.mask);
    piece.size = BitmapSize(piece.bitmap);
    return piece;
}

// Paints background, image and text of a check box or radio button into the back buffer. The
// prefix selects the image files; errorName appears only in the log.
void DrawToggle(DispCtrlRecord& r, const wchar_t* prefix, const wchar_t* errorName)
{
    if (!r.back.dc())
        return;
    std::wstring path = CheckImagePath(r, prefix);
    HBITMAP bitmap = nullptr, mask = nullptr;
    if (path.empty() || !Host().Images() || !Host().Images()->GetTergetBmpDC(path.c_str(), &bitmap, &mask))
        bitmap = nullptr;  // no image for the state: background and text only
    SIZE size = BitmapSize(bitmap);
    int areaW = r.area.right - r.area.left;
    int areaH = r.area.bottom - r.area.top;
    // The image sits at the left edge, or two pixels from the right edge for right-to-left: an
    // area of 200 and an image of 13 give x 185.
    int x = r.rtl ? areaW - size.cx - 2 : 0;
    int y = (areaH - size.cy + 1) / 2;
    Host().PaintBackground(r, r.back.dc());
    if (bitmap && !DrawTransparentBitmap(r.back.dc(), x, y, bitmap, mask, r.transparent, false))
        KVDebugLog(L"%ls  bmp BitBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d", errorName,
                static_cast<int>(GetLastError()), x, y, size.cx, size.cy);
    if (!r.text)
        return;
    DispCtrlRecord copy;
    copy.kind = kKindText;
    copy.windowDC = r.back.dc();
    copy.rtl = r.rtl;
    copy.enable = r.enable;
    copy.align = r.align;
    // DrawTextCtrl receives nothing but the copy, so the focus mark has to travel with it.
    copy.focusMark = r.focusMark;
    copy.area = r.area;
    copy.client = r.client;
    copy.paint = r.paint;
    copy.text = std::make_unique<TextRecord>(*r.text);
    SelectDispFont(copy);
    SIZE text = MeasureText(copy, copy.client);
    // Left-to-right text starts 8 pixels after the image, at 21 for an image 13 wide.
    int start = r.rtl ? 0 : size.cx + 8;
    int dy = (areaH - text.cy + 1) / 2;
    OffsetEdges(copy, start, dy);
    // Right-to-left text starts at the left edge and must end before the image: an area of 200 and
    // an image of 13 leave it 179 pixels.
    if (r.rtl)
        for (RECT* rect : {&copy.area, &copy.client, &copy.paint})
            rect->right = rect->left + areaW - size.cx - 8;
    copy.text->growToFit = false;
    DrawTextCtrl(copy);
    DeselectDispFont(copy);
}

}  // namespace

// Composes the three pieces over the background in a work bitmap, copies the result to the back
// buffer in one step and draws the caption last, on top. For right-to-left the end pieces change
// places.
void DrawButton(DispCtrlRecord& r)
{
    if (!r.back.dc())
        return;
    Piece left = LookUpPiece(r, r.rtl ? L'R' : L'L');
    Piece centre = LookUpPiece(r, L'M');
    Piece right = LookUpPiece(r, r.rtl ? L'L' : L'R');
    int W = r.client.right;
    int H = r.client.bottom;
    int wL = left.size.cx, wM = centre.size.cx, wR = right.size.cx, hL = left.size.cy;
    bool t = r.transparent;
    bool m = r.rtl;
    MemoryDC work(r.back.dc());
    // When the pieces add up to the exact client width they are drawn at their own size; otherwise
    // the centre is given whatever width the ends leave.
    if (W == wL + wM + wR) {
        GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(r.back.dc(), wL + wM + wR, hL > 0 ? hL : 1));
        SelectedObject sel(work.get(), bitmap.get());
        Host().PaintBackground(r, work.get());
        DrawTransparentBitmap(work.get(), 0, 0, left.bitmap, left.mask, t, m);
        DrawTransparentBitmap(work.get(), wL, 0, centre.bitmap, centre.mask, t, m);
        DrawTransparentBitmap(work.get(), wL + wM, 0, right.bitmap, right.mask, t, m);
        if (!BitBlt(r.back.dc(), 0, 0, wL + wM + wR, hL, work.get(), 0, 0, SRCCOPY))
            KVDebugLog(L"DispBmpButton StretchBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d",
                    static_cast<int>(GetLastError()), 0, 0, W, hL);
    } else {
        GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(r.back.dc(), W + 1, H + 1));
        SelectedObject sel(work.get(), bitmap.get());
        Host().PaintBackground(r, work.get());
        DrawTransparentBitmapEX(work.get(), 0, 0, wL, hL, left.bitmap, left.mask, t, m);
        DrawTransparentBitmapEX(work.get(), W - wR + 1, 0, wR, hL, right.bitmap, right.mask, t, m);
        // The strip is one pixel wider than the client: W 100 with ends of 10 puts the right piece
        // at 91 and gives the centre 81 pixels. Ends that fill the width leave no centre to draw.
        int centreWidth = W - wR - wL + 1;
        if (centreWidth > 0)
            DrawTransparentBitmapEX(work.get(), wL, 0, centreWidth, hL, centre.bitmap, centre.mask, t, m);
        // The copy takes W columns of the wider strip, dropping the last one, or the first one for
        // right-to-left.
        if (!BitBlt(r.back.dc(), 0, 0, W, hL, work.get(), r.rtl ? 1 : 0, 0, SRCCOPY))
            KVDebugLog(L"DispBmpButton StretchBlt error = %d\nLeft=%d top=%d Xsize=%d Ysize=%d",
                    static_cast<int>(GetLastError()), 0, 0, W, hL);
    }
    DrawButtonText(r, W, H);
}

void DrawCheck(DispCtrlRecord& r) { DrawToggle(r, L"CHECKBOX", L"CCheckBoxDispCtrl"); }
void DrawRadio(DispCtrlRecord& r) { DrawToggle(r, L"RADIO", L"CRadioBtnDispCtrl"); }

}  // namespace controls::buttons

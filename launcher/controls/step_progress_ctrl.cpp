// The step-progress control paints straight from its keys at every WM_PAINT: the layout gives the
// places, this file the fonts, brushes and the check-mark bitmap. It changes only when its pane or
// screen is rebuilt with new variable values.
#include <windows.h>
#include <cwchar>
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "field_list.h"
#include "gdi_objects.h"
#include "image_table.h"
#include "kind_window.h"
#include "section_keys.h"
#include "step_progress_layout.h"
#include "text_ctrl.h"

namespace controls {
namespace {

// Shows a list of steps with captions, items and check marks in one window. Reading the keys fills
// r.steps with expanded values; creating the window then registers the check-mark bitmap with the
// image table. At each paint the keys, the frame limit and text sizes measured with the real fonts
// go into the layout, which returns drawing operations that are carried out in their order. No
// layout is cached, so a repaint depends only on the record and the host's current state.
// Destruction gives the bitmap back before the window goes.
constexpr COLORREF kCheckMarkTransparent = 0xFF00FF;
constexpr int kIconResource = 101;

// Adding, looking up and deleting the bitmap all take their path from here, because the image
// table is addressed by that text.
std::wstring CheckMarkPath()
{
    return Host().Expand(L"%BITMAP%\\Check.bmp");
}

// The two fonts of the control: the large height for captions, 80 % of it for the rest.
class StepFonts {
public:
    explicit StepFonts(const DispCtrlRecord& r)
    {
        int points = r.text ? r.text->fontSize : 12;
        // Points become pixels at 96 per inch, and the minus sign asks for character height
        // without internal leading. 12 points give -16; the small font takes 12 * 80 / 100 = 9
        // points, so -12.
        large_.reset(Make(r, -MulDiv(points, 96, 72)));
        small_.reset(Make(r, -MulDiv(points * 80 / 100, 96, 72)));
    }
    HFONT Get(bool large) const { return large ? large_.get() : small_.get(); }

private:
    static HFONT Make(const DispCtrlRecord& r, int height)
    {
        BOOL smoothing = FALSE;
        SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = r.text && r.text->bold ? FW_BOLD : FW_NORMAL;
        lf.lfQuality = smoothing ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
        lf.lfCharSet = Host().Charset();
        // The name is cut at 31 characters; the zeroed structure supplies the terminator in the
        // 32nd place.
        if (r.text)
            wcsncpy(lf.lfFaceName, r.text->face.c_str(), 31);
        return CreateFontIndirectW(&lf);
    }
    GdiObject<HFONT> large_, small_;
};

StepProgressFrame FrameOf(const DispCtrlRecord& r, HBITMAP mark)
{
    StepProgressFrame f;
    f.paint = r.paint;
    f.rtl = r.rtl;
    f.checkMark = BitmapSize(mark);
    if (const DispCtrlRecord* frame = Host().FindNextOfKind(nullptr, kKindFrame)) {
        f.hasFrameLimit = true;
        // The layout works in the control's own coordinates, so the frame's left edge is shifted:
        // a frame at 300 and a control at 20 give a limit of 280.
        f.frameLimit = frame->area.left - r.area.left;
    }
    return f;
}

void Fill(HDC dc, const StepOp& op)
{
    GdiObject<HBRUSH> brush(CreateSolidBrush(op.colour));
    // The pen has the fill's colour, so the outline disappears into the shape and neighbouring
    // fills join without a seam. Brush and pen are declared before their selections so that they
    // outlive them.
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, op.colour));
    SelectedObject b(dc, brush.get());
    SelectedObject p(dc, pen.get());
    const RECT& q = op.rect;
    if (op.kind == StepOpKind::RoundFill)
        RoundRect(dc, q.left, q.top, q.right, q.bottom, 16, 16);
    else
        Rectangle(dc, q.left, q.top, q.right, q.bottom);
}

void Text(HDC dc, const StepOp& op, const StepFonts& fonts, bool rtl)
{
    SelectedObject font(dc, fonts.Get(op.large));
    SetTextColor(dc, op.colour);
    DRAWTEXTPARAMS params{sizeof(params)};
    params.iTabLength = 4;
    // The operation is const, so the drawing call gets a copy of the rectangle to work on.
    RECT rect = op.rect;
    UINT flags = rtl ? 0x20052 : 0x50;
    DrawTextRtl(dc, rtl, op.text.c_str(), static_cast<int>(op.text.size()), &rect, flags, &params);
}

void DrawStepProgress(DispCtrlRecord& r, HDC dc)
{
    if (!r.steps)
        return;
    HBITMAP mark = nullptr, mask = nullptr;
    if (Host().Images())
        Host().Images()->GetTergetBmpDC(CheckMarkPath().c_str(), &mark, &mask);
    StepFonts fonts(r);
    SetBkMode(dc, TRANSPARENT);
    // Measures with the same font objects that draw the text later; the layout wraps and centres
    // by these sizes, so another font would put text off its fills.
    StepTextMeasure measure = [&](const std::wstring& text, bool large) {
        SelectedObject font(dc, fonts.Get(large));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    };
    StepItemExpand expand = [](const std::wstring& item) { return Host().Expand(item); };
    // The order matters: the layout lists the fills behind a caption or item before its text and
    // check mark, and drawing them later would cover both.
    for (const StepOp& op : LayoutStepProgress(*r.steps, FrameOf(r, mark), measure, expand)) {
        switch (op.kind) {
        case StepOpKind::Text:
            Text(dc, op, fonts, r.rtl);
            break;
        case StepOpKind::RoundFill:
        case StepOpKind::SquareFill:
            Fill(dc, op);
            break;
        case StepOpKind::CheckMark:
            // Without a bitmap the layout still returns check-mark operations; they are skipped
            // and the rest is drawn.
            if (mark)
                DrawTransparentBitmap(dc, op.rect.left, op.rect.top, mark, mask, true, false);
            break;
        }
    }
}

LRESULT CALLBACK StepProgressWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = KindRecord(window, message, kKindProgress);
    // Messages that belong to no record of this kind get the common handling only, so the code
    // below can rely on r.
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindProgress);
    switch (message) {
    case WM_CREATE:
        TakeWindow(*r, window);
        if (Host().Images())
            Host().Images()->AddTergetBmpDC(CheckMarkPath().c_str(), *r);
        InvalidateIfShown(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        // BeginPaint validates the window even when there are no keys to draw, which stops
        // WM_PAINT from being sent again and again.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        DrawStepProgress(*r, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindProgress);
    }
}

bool CreateStepProgress(DispCtrlRecord& r)
{
    // Set before the window is made, because WM_CREATE arrives during that call and passes this
    // record to the image table.
    r.transparent = true;
    r.transparentColor = kCheckMarkTransparent;
    // A resource icon from LoadIconW is shared: asking once is enough, and each load costs Wine
    // three wineserver round trips.
    static const HICON icon = LoadIconW(Host().Instance(), MAKEINTRESOURCEW(kIconResource));
    DWORD exStyle = WS_EX_TRANSPARENT | (r.rtl ? WS_EX_RTLREADING : 0);
    return CreateKindWindow(r, {kKindProgress, StepProgressWndProc, L"Druvex Progress", exStyle, nullptr, 0, icon}) !=
           nullptr;
}

void DestroyStepProgress(DispCtrlRecord& r)
{
    if (Host().Images())
        Host().Images()->DeleteTergetBmpDC(CheckMarkPath().c_str());
    DestroyKindWindow(r);
}

void ReadStepProgressKeys(DispCtrlRecord& r, const SectionKeys& keys)
{
    r.steps = std::make_unique<StepProgressKeys>();
    StepProgressKeys& k = *r.steps;
    k.fontColor = keys.Colour(L"FONTCOLOR", 0);
    k.grayColor = keys.Colour(L"FONTGRAYCOLOR", 0);
    k.stepColor = keys.Colour(L"FONTSTEPCOLOR", 0);
    k.itemColor = keys.Colour(L"FONTITEMCOLOR", 0);
    // Keys count from 1 and the arrays from 0: STEP1TEXT goes into stepText[0]. All kMaxSteps
    // places are read whatever STEPNUM says; the layout later shows the smaller of the two
    // numbers.
    for (int i = 0; i < kMaxSteps; ++i) {
        std::wstring n = std::to_wstring(i + 1);
        k.stepText[i] = keys.Expanded((L"STEP" + n + L"TEXT").c_str());
        k.stepCaption[i] = keys.Expanded((L"STEP" + n + L"CAPTION").c_str());
    }
    k.stepItems = ExpandListValue(keys.Text(L"STEPITEM"));
    // Counted after expansion, because a single variable may expand to several comma fields.
    k.stepItemCount = GetListFieldCount(k.stepItems.c_str());
    // An empty value reads as 0, which puts every step ahead of the current one, so all are drawn
    // in the colours of future steps.
    k.step = ParseNumber(Bounded(keys.Expanded(L"STEP"), 256));
    k.item = keys.Expanded(L"ITEM");
    k.stepNum = ParseNumber(keys.Expanded(L"STEPNUM"));
}

}  // namespace

const KindOps* StepProgressKindOps()
{
    // The draw entry is NoDraw because the window procedure paints in WM_PAINT. The table is
    // static, so the returned pointer stays valid.
    static const KindOps ops{kKindProgress, CreateStepProgress, NoDraw, DestroyStepProgress,
                             ReadStepProgressKeys};
    return &ops;
}

}  // namespace controls

// The steps stack downwards: a title, a caption 2 pixels below it, the current step's items 2
// pixels below the caption, and the next step 12 pixels below the last text. The current caption
// sits on a filled tab that joins the box of its items, so that tab and box read as one shape with
// rounded outer corners.
#include "step_progress_layout.h"
#include <algorithm>
#include "field_list.h"

namespace controls {
namespace {

constexpr int kTitleHeight = 20;
constexpr int kRowHeight = 20;
constexpr int kCaptionIndent = 26;   // 16 for the tab's rounded edge + 10
constexpr int kItemIndent = 48;      // caption indent + 22 for the check mark
constexpr int kStepGap = 12;
constexpr int kItemFieldLimit = 260;

COLORREF StepColour(int j, int step, COLORREF current, COLORREF future, COLORREF finished)
{
    return j == step ? current : j > step ? future : finished;
}

class Layout {
public:
    Layout(const StepProgressKeys& keys, const StepProgressFrame& frame, const StepTextMeasure& measure,
           const StepItemExpand& expand)
        : keys_(keys), frame_(frame), measure_(measure), expand_(expand)
    {
    }

    std::vector<StepOp> Run()
    {
        int steps = std::min(keys_.stepNum, kMaxSteps);
        int top = frame_.paint.top + 6;
        int right = Limit(frame_.paint.right);
        for (int j = 1; j <= steps; ++j) {
            RECT title = Title(j, top, right);
            right = title.right;
            RECT caption = Caption(j, title);
            int last = caption.bottom;
            if (j == keys_.step && HasItems())
                last = Items(caption);
            top = last + kStepGap;
        }
        return std::move(ops_);
    }

private:
    int Limit(int right) const
    {
        if (frame_.rtl || !frame_.hasFrameLimit)
            return right;
        return std::min(right, frame_.frameLimit);
    }

    bool HasItem() const { return !keys_.item.empty(); }
    bool HasItems() const { return HasItem() && !keys_.stepItems.empty(); }

    void Text(RECT rect, COLORREF colour, bool large, const std::wstring& text)
    {
        ops_.push_back(StepOp{StepOpKind::Text, rect, colour, large, text});
    }

    void Fill(StepOpKind kind, int left, int top, int right, int bottom)
    {
        ops_.push_back(StepOp{kind, RECT{left, top, right, bottom}, keys_.fontColor, false, {}});
    }

    // The fit rule moves the text rectangle's top to centre the text; callers keep the uncentred
    // top for the fills around the text.
    void Fit(RECT& rect, int available, const std::wstring& text, bool large)
    {
        FitStepText(rect, available, measure_(text, large));
    }

    RECT Title(int j, int top, int right)
    {
        const RECT& p = frame_.paint;
        RECT rect = frame_.rtl ? RECT{p.left, top, p.right - 10, top + kTitleHeight}
                               : RECT{p.left + 10, top, right, top + kTitleHeight};
        const std::wstring& text = keys_.stepText[j - 1];
        RECT slot = rect;
        Fit(rect, rect.right - rect.left, text, false);
        Text(rect, StepColour(j, keys_.step, keys_.stepColor, keys_.fontColor, keys_.grayColor), false, text);
        slot.bottom = rect.bottom;
        return slot;
    }

    RECT Caption(int j, const RECT& title)
    {
        const RECT& p = frame_.paint;
        int base = title.bottom + 2;
        RECT rect{};
        int available = 0;
        if (frame_.rtl) {
            rect = RECT{p.left, base + 6, p.right - kCaptionIndent, base + 26};
            available = rect.right - p.left - 10;
            extent_ = p.right - 16;
            stepLeft_ = p.left;
        } else {
            rect = RECT{kCaptionIndent, base + 6, Limit(title.right), base + 26};
            available = rect.right - kCaptionIndent;
            extent_ = rect.right;
            stepLeft_ = kCaptionIndent;
        }
        const std::wstring& text = keys_.stepCaption[j - 1];
        RECT slot = rect;
        Fit(rect, available, text, true);
        slot.bottom = rect.bottom;
        if (j == keys_.step)
            Tab(slot);
        if (frame_.rtl)
            rect.right = extent_ - 10;
        Text(rect, StepColour(j, keys_.step, keys_.itemColor, keys_.fontColor, keys_.grayColor), true, text);
        return slot;
    }

    // Rounded on the outer side only: the inner corners are squared by plain rectangles, and the
    // lower outer corner too whenever a current item is named, whether or not a box follows.
    void Tab(const RECT& slot)
    {
        int top = slot.top - 6, bottom = slot.bottom + 6;
        int middle = (slot.top + slot.bottom) / 2;
        if (frame_.rtl) {
            Fill(StepOpKind::RoundFill, stepLeft_, top, extent_, bottom);
            Fill(StepOpKind::SquareFill, stepLeft_, top, extent_ - 20, bottom);
            if (HasItem())
                Fill(StepOpKind::SquareFill, stepLeft_, middle, extent_, bottom);
            return;
        }
        Fill(StepOpKind::RoundFill, stepLeft_ - 10, top, extent_, bottom);
        Fill(StepOpKind::SquareFill, stepLeft_ + 10, top, extent_, bottom);
        if (HasItem())
            Fill(StepOpKind::SquareFill, stepLeft_ - 10, middle, extent_, bottom);
    }

    std::wstring ItemField(int n) const
    {
        wchar_t field[kItemFieldLimit] = {};
        GetListField(keys_.stepItems.c_str(), n, field, kItemFieldLimit);
        std::wstring text = expand_ ? expand_(field) : std::wstring(field);
        if (text.size() >= kItemFieldLimit)
            text.resize(kItemFieldLimit - 1);
        return text;
    }

    std::wstring CurrentItem() const
    {
        std::wstring item = keys_.item.substr(0, kItemFieldLimit - 1);
        size_t first = item.find_first_not_of(L" \t");
        if (first == std::wstring::npos)
            return {};
        size_t last = item.find_last_not_of(L" \t");
        return item.substr(first, last - first + 1);
    }

    void ItemBox(const RECT& row, bool last, int textLeft)
    {
        int left = frame_.rtl ? stepLeft_ : stepLeft_ - 10;
        if (!last) {
            Fill(StepOpKind::SquareFill, left, row.top - 2, extent_, row.bottom + 2);
            return;
        }
        int top = row.top - 2, bottom = row.bottom + 6;
        Fill(StepOpKind::RoundFill, left, top, extent_, bottom);
        if (frame_.rtl)
            Fill(StepOpKind::SquareFill, left, top, extent_ - 20, bottom);
        else
            Fill(StepOpKind::SquareFill, textLeft + 10, top, extent_, bottom);
        Fill(StepOpKind::SquareFill, left, top, extent_, (top + bottom) / 2);
    }

    void CheckMark(const RECT& row, int textLeft)
    {
        SIZE mark = frame_.checkMark;
        int x = frame_.rtl ? extent_ - 21 : textLeft - mark.cx - 5;
        int y = row.top + (row.bottom - row.top - mark.cy) / 2;
        ops_.push_back(StepOp{StepOpKind::CheckMark, RECT{x, y, x + mark.cx, y + mark.cy}, 0, false, {}});
    }

    // Items above the current one are done and carry a check mark; when the current item is not
    // in the list, all of them are done.
    int Items(const RECT& caption)
    {
        const RECT& p = frame_.paint;
        std::wstring current = CurrentItem();
        int count = keys_.stepItemCount > 0 ? keys_.stepItemCount : GetListFieldCount(keys_.stepItems.c_str());
        int top = caption.bottom + 2 + (frame_.rtl ? 6 : 0);
        int textLeft = frame_.rtl ? p.left : kItemIndent;
        int right = frame_.rtl ? p.right - 32 : Limit(caption.right);
        int available = frame_.rtl ? right - textLeft - 10 : right - textLeft;
        bool currentMet = false;
        int bottom = caption.bottom;
        for (int n = 1; n <= count; ++n) {
            std::wstring text = ItemField(n);
            RECT rect{textLeft, top, right, top + kRowHeight};
            RECT row = rect;
            Fit(rect, available, text, false);
            row.bottom = rect.bottom;
            ItemBox(row, n == count, textLeft);
            if (frame_.rtl)
                rect.right = extent_ - 26;
            Text(rect, keys_.itemColor, false, text);
            if (!currentMet && text.size() == current.size() && _wcsicmp(text.c_str(), current.c_str()) == 0)
                currentMet = true;
            if (!currentMet)
                CheckMark(row, textLeft);
            bottom = row.bottom;
            top = row.bottom + 2;
        }
        return bottom;
    }

    const StepProgressKeys& keys_;
    const StepProgressFrame& frame_;
    const StepTextMeasure& measure_;
    const StepItemExpand& expand_;
    std::vector<StepOp> ops_;
    int extent_ = 0;      // right end of the current step's fills
    int stepLeft_ = 0;    // left edge of the current step's caption
};

}  // namespace

int FitStepText(RECT& rect, int availableWidth, SIZE text)
{
    bool narrow = availableWidth < text.cx;
    int cy = text.cy;
    if (narrow || cy > 20) {
        rect.bottom += 20;
        if (narrow)
            cy *= 2;
    }
    rect.top += (rect.bottom - rect.top - cy) / 2;
    return cy;
}

std::vector<StepOp> LayoutStepProgress(const StepProgressKeys& keys, const StepProgressFrame& frame,
                                       const StepTextMeasure& measure, const StepItemExpand& expand)
{
    return Layout(keys, frame, measure, expand).Run();
}

}  // namespace controls

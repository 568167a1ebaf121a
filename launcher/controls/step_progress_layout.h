// Where the step-progress control puts its titles, captions, tab, item box and check marks: a list
// of drawing operations computed from the control's keys, so that the geometry can be checked
// without a window and the painting is a plain walk over the list.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "kind_keys.h"

namespace controls {

struct StepProgressFrame {
    RECT paint{};              // the control's paint rectangle
    bool rtl = false;
    bool hasFrameLimit = false;
    int frameLimit = 0;        // right edge where a frame control begins (control coordinates)
    SIZE checkMark{};          // size of the check-mark bitmap
};

enum class StepOpKind { Text, RoundFill, SquareFill, CheckMark };

struct StepOp {
    StepOpKind kind;
    RECT rect{};               // text rectangle, fill rectangle, or the mark's top-left
    COLORREF colour = 0;       // text or fill colour
    bool large = false;        // text: large (caption) or small font height
    std::wstring text;
};

// Size of a text on one line in the small or large font.
using StepTextMeasure = std::function<SIZE(const std::wstring& text, bool large)>;
// Expands one STEPITEM field before it is shown.
using StepItemExpand = std::function<std::wstring(const std::wstring& item)>;

std::vector<StepOp> LayoutStepProgress(const StepProgressKeys& keys, const StepProgressFrame& frame,
                                       const StepTextMeasure& measure, const StepItemExpand& expand);

// Grows a text rectangle that its text does not fit on one line (20 more pixels) and centres the
// text vertically in it; returns the text's measured height after the rule.
int FitStepText(RECT& rect, int availableWidth, SIZE text);

}  // namespace controls

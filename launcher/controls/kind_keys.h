// Keys of the screen file that only one kind reads: the bitmap button's, the frame's and the step
// progress's. Each kind reads its own into the record (its key reader) and draws from them.
#pragma once
#include <windows.h>
#include <string>

namespace controls {

struct ButtonKeys {
    std::wstring color;   // BUTTONCOLOR and BUTTONSIZE: words of the skin's file names
    std::wstring size;
    POINT onOffset{};     // ON_OFFSET, OFF_OFFSET, DISABL_OFFSET: the text's offset when pressed,
    POINT offOffset{};    // normal and disabled
    POINT disableOffset{};
};

struct FrameKeys {
    COLORREF color = 0x551F2A;                 // FRAMECOLOR: red 42, green 31, blue 85
    COLORREF shadow = RGB(209, 209, 209);      // FRAMESHADOW
    int width = 4;                             // FRAMEWIDTH: both lines
    int shadowPos = 2;                         // FRAMESHADOWPOS
    int regionWidth = 20;                      // FRAMERGNWIDTH: the corner ellipse
    int regionHeight = 20;                     // FRAMERGNHEIGHT
};

constexpr int kMaxSteps = 4;

struct StepProgressKeys {
    COLORREF fontColor = 0;   // future steps; fill of the tab and the item box
    COLORREF grayColor = 0;   // finished steps
    COLORREF stepColor = 0;   // current step's title
    COLORREF itemColor = 0;   // current step's caption and items
    std::wstring stepText[kMaxSteps];
    std::wstring stepCaption[kMaxSteps];
    std::wstring stepItems;   // the expanded, normalised STEPITEM list ("a,b,c")
    int stepItemCount = 0;    // its field count
    int step = 0;             // current step, 1-based
    std::wstring item;        // current item
    int stepNum = 0;          // steps shown
};

}  // namespace controls

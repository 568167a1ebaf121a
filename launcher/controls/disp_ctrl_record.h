// Panes and control records of the current screen, and the text record of a control.
#pragma once
#include <windows.h>
#include <memory>
#include <string>

#include "control_state.h"
#include "gdi_objects.h"
#include "kind_keys.h"

namespace controls {

struct PainRecord;

struct TextRecord {
    std::wstring text;
    int fontSize = 12;
    std::wstring face;
    bool bold = false;
    COLORREF textColor = 0;
    COLORREF shadowColor = 0;
    COLORREF focusColor = 0xFFFFFF;
    COLORREF disableColor = RGB(209, 209, 209);
    bool growToFit = true;
    bool visible = true;
};

// What a kind keeps with its control beyond the record's fields (animation frames, the icon,
// the standard control's child and focus flag, the list view's rows); freed with the control.
struct KindData {
    virtual ~KindData() = default;
};

struct DispCtrlRecord {
    DispCtrlRecord* next = nullptr;
    DispCtrlRecord* prev = nullptr;
    PainRecord* pane = nullptr;
    std::wstring section;
    int kind = 0;
    wchar_t className[128] = {};
    int id = 0;
    HWND window = nullptr;
    HDC windowDC = nullptr;        // the DC drawing goes to: a painting DC, a back buffer or a font DC
    BackBuffer back;               // the control's off-screen picture
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    bool rtl = false;
    bool visible = true;  // IF
    int hover = 0;
    bool focusMark = false;
    std::wstring tooltip;
    RECT area{};
    RECT client{};
    RECT paint{};
    RECT textFocus{};
    int align = 0;
    std::wstring event;
    std::wstring file;
    bool stretch = true;
    int state = kStateOff;  // ControlState
    bool enable = true;
    int iconSize = 0;
    int listPos = 0;
    bool transparent = false;
    int defaultBtn = 0;
    COLORREF transparentColor = 0;
    COLORREF bgWindowColor = 0;
    std::unique_ptr<TextRecord> text;
    ButtonKeys button;                       // kind 2
    FrameKeys frame;                         // kind 6
    std::unique_ptr<StepProgressKeys> steps; // kind 10
    std::unique_ptr<KindData> data;          // the kind's own, set by its Create
};

struct PainRecord {
    PainRecord* next = nullptr;
    PainRecord* prev = nullptr;
    std::wstring name;
    RECT area{};
    int count = 0;
    DispCtrlRecord* first = nullptr;
};

// Clears every field but keeps nothing: IF, ENABLE and the stretch flag become 1.
void InitDispCtrlRecord(DispCtrlRecord& record);
std::unique_ptr<TextRecord> NewTextRecord();

}  // namespace controls

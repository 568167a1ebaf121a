// The window of a control kind: its own "Druvex Child-window%d" class, a child of the main window
// with the record's id at the record's AREA, shown when IF holds and disabled when ENABLE is 0.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace controls {

struct KindWindowShape {
    int kind;
    WNDPROC proc;
    const wchar_t* title;
    DWORD exStyle = 0;
    HBRUSH brush = nullptr;       // class background; the null brush when none
    int sizeExtra = 0;            // 1: (x2 - x1 + 1) by (y2 - y1 + 1); 0: (x2 - x1) by (y2 - y1)
    HICON icon = nullptr;         // class icon, large and small
    bool detachIme = true;        // detach the input context under [KELVOR] IMECTRL
    bool applyIf = true;          // hide the window when IF is 0
    bool classRegistered = false; // the record's className is registered already (a fixed class)
};

// Registers the class, creates and places the window; the record's window is set by the kind's
// WM_CREATE. NULL when the class or the window cannot be made.
HWND CreateKindWindow(DispCtrlRecord& record, const KindWindowShape& shape);

// The record of a kind's window: the one being created during WM_CREATE, else the table's.
DispCtrlRecord* KindRecord(HWND window, UINT message, int kind);

// WM_CREATE of a kind: the record takes its window, and its client and paint rectangles become
// 0, 0, AREA width, AREA height.
void TakeWindow(DispCtrlRecord& record, HWND window);
// The end of a kind's Destroy: the back buffer and window DC released, the window destroyed.
void DestroyKindWindow(DispCtrlRecord& record);
// The Draw of the kinds that only paint.
void NoDraw(DispCtrlRecord& record);

}  // namespace controls

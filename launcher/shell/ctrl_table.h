// The control table of the screen being shown: the screen's state, look-ups, destruction,
// background painting and the windows being destroyed; and the image table the screens draw from.
// The kinds and their shared window side live in the controls library.
#pragma once
#include <windows.h>

#include <string>

#include "control_kinds.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "image_table.h"

namespace shell {

constexpr int kFirstChildId = 4100;

// The screen being shown: the screen file it was built from, its panes in screen order with their
// controls, its background, and the ids its next child window and its next timer take.
struct ShownScreen {
    std::wstring file;
    controls::PainRecord* panes = nullptr;
    int paneCount = 0;
    controls::DispCtrlRecord background;
    int nextChildId = kFirstChildId;
    int nextTimerId = 1;
};

ShownScreen& CurrentScreen();
// No screen, no image table, and room for 20 windows being destroyed.
void ResetScreen();

// The bitmaps of the screens' controls and of the install-progress window, kept across screens;
// none before the engine starts and after the exit.
controls::CImageRCCtrl* ImageTable();
bool CreateImageTable();
void FreeImageTable();

controls::DispCtrlRecord* FirstDispCtrl();
controls::DispCtrlRecord* NextInScreen(controls::DispCtrlRecord* record);  // wraps
controls::DispCtrlRecord* PrevInScreen(controls::DispCtrlRecord* record);  // wraps
controls::DispCtrlRecord* FindDispCtrl(HWND window, int id);
controls::DispCtrlRecord* FindDispCtrlByHwnd(HWND window);
controls::DispCtrlRecord* FindNextDispCtrlOfKind(controls::DispCtrlRecord* after, int kind);
HWND GetAnimationCtrlWindow();
// Pauses (false) or resumes (true) the screen's animation, when it has one: the ANIMATION action,
// and the wait-for-medium dialog while it is shown.
void RunScreenAnimation(bool running);
// The standard-control wrapper whose child (the standard control) is the window.
controls::DispCtrlRecord* FindStandardCtrlByChild(HWND child);

controls::DispCtrlRecord* DestroyDispCtrl(controls::DispCtrlRecord* record, bool freeRecord);
void FreeDispCtrlTable();
// The background under the control: the colour of a background-colour control that holds it
// (inside a frame or not), else the main window's picture.
void PaintCtrlBackground(const controls::DispCtrlRecord& record, HDC dc);

void ClearWindowFlags();
void SetWindowFlag(HWND window);
int GetWindowFlag(HWND window);
// At exit: the list itself goes.
void FreeWindowFlags();

// Calls fn for every record of the screen in screen order.
template <typename Fn>
void ForEachCtrl(Fn fn)
{
    for (controls::PainRecord* pane = CurrentScreen().panes; pane; pane = pane->next)
        for (controls::DispCtrlRecord* r = pane->first; r; r = r->next)
            fn(*r);
}

}  // namespace shell

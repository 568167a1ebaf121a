// What the files of the skinned button family share: image paths, drawing, images of the
// image table, window procedures.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "disp_ctrl_record.h"

namespace controls::buttons {

// The expanded %BITMAP% folder; empty when it does not fit a path.
std::wstring BitmapFolder();
// format with the folder and two words; empty when the path does not fit 260 characters.
std::wstring Format(const wchar_t* format, const std::wstring& folder, const wchar_t* a, const wchar_t* b);
bool PointInClient(const DispCtrlRecord& r, LPARAM lParam);
void Redraw(DispCtrlRecord& r);

void DrawButton(DispCtrlRecord& r);
void DrawCheck(DispCtrlRecord& r);
void DrawRadio(DispCtrlRecord& r);

// The images of the record's kind in the image table, added at creation and removed at destruction.
void AddImages(DispCtrlRecord& r);
void RemoveImages(DispCtrlRecord& r);

LRESULT CALLBACK ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CheckWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RadioWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Forgets a press in progress on the record (it is being destroyed).
void ForgetPress(const DispCtrlRecord& r);

}  // namespace controls::buttons

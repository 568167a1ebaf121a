// Drives ZorvikQuest.exe from a test: starts it, finds its pages among the top-level windows,
// answers them with messages and captures screenshots.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "test_process.h"

namespace questtest {

// ZorvikQuest.exe as a test starts it.
class QuestProcess : public testsupport::TestProcess {
public:
    // A visible page of this process that has a control with markerId (1021 answer page,
    // 1019 confirmation page); nullptr after the timeout.
    HWND WaitForPage(int markerId, DWORD milliseconds = 10000) const { return WaitForDialog(markerId, milliseconds); }
};

std::wstring ControlText(HWND page, int id);
std::wstring WindowText(HWND window);
std::vector<std::wstring> ComboItems(HWND page, int comboId);
int ComboSelection(HWND page, int comboId);
void SelectCombo(HWND page, int comboId, int index);
void ClickButton(HWND page, int id);  // posts the button's WM_COMMAND to the page
bool IsControlVisible(HWND page, int id);
RECT ControlRectInPage(HWND page, int id);  // logical client coordinates of the page

// Restores a minimised page (as a click on its taskbar button would) and waits until it painted.
void RestorePage(HWND page);
// Screen contents under the window, written as a 24-bit BMP.
bool CaptureWindow(HWND window, const std::wstring& bmpPath);
std::wstring ScreenshotPath(const std::wstring& name);

}  // namespace questtest

// Drives modal dialogs of the test thread from a second thread: finds them, clicks their
// controls, reads them and saves screenshots.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

#include "test_support.h"

namespace dialogtest {

// The visible top-level dialog of the thread that has a control with that id; nullptr after
// the time limit.
HWND WaitForDialog(DWORD threadId, int controlId, DWORD timeoutMs = 20000);
// Waits until the window is gone.
bool WaitGone(HWND window, DWORD timeoutMs = 5000);
// Waits until the condition holds (the suite's one wait).
using testsupport::WaitUntil;

// Clicks a button or check box as a user would (posted, so a click that opens a modal
// dialog does not block the driver).
void Click(HWND dialog, int id);
bool Checked(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
std::wstring Text(HWND dialog, int id);
RECT ScreenRect(HWND dialog, int id);

// Saves the window as it is on screen to <test program folder>\consent_screenshots\<name>.bmp.
bool SaveScreenshot(HWND window, const std::wstring& name);

// Runs the modal dialog on this thread while driver(threadId) runs on another; when the
// driver is done and the dialog still runs, every dialog of the thread is closed so a failed
// test cannot hang.
INT_PTR RunModal(const std::function<INT_PTR()>& doModal, const std::function<void(DWORD)>& driver);

}  // namespace dialogtest

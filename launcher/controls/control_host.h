// What a control needs from the window and screen that hold it. The shell implements it for the
// main window and its control table; the controls library never reaches the shell otherwise.
#pragma once
#include <windows.h>
#include <string>

namespace shell {

struct DispCtrlRecord;
class CImageRCCtrl;

class ControlHost {
public:
    virtual ~ControlHost() = default;

    virtual HINSTANCE Instance() const = 0;
    virtual HWND MainWindow() const = 0;
    virtual CImageRCCtrl* Images() const = 0;  // NULL before the image table exists
    virtual HCURSOR HandCursor() const = 0;
    virtual bool ImeControl() const = 0;       // [KELVOR] IMECTRL
    virtual BYTE Charset() const = 0;          // of the message file
    virtual std::wstring Expand(const std::wstring& text) const = 0;
    // The next number of the "Druvex Child-window%d" classes (never reset in a process).
    virtual int NextClassNumber() = 0;
    virtual void ResetTimerIds() = 0;

    // The control table of the current screen.
    virtual DispCtrlRecord* FindByWindow(HWND window) = 0;
    virtual void PaintBackground(const DispCtrlRecord& record, HDC dc) = 0;

    // Focus and key rules of the screen.
    virtual int KeyDown(WPARAM key) = 0;
    virtual int KeyUp(WPARAM key) = 0;
    virtual void ClearFocusMarks() = 0;
    virtual void SetFocusMark(HWND window) = 0;
    virtual void FocusCheckedRadio(DispCtrlRecord* radio) = 0;
    virtual void ReleaseRadioGroup(DispCtrlRecord& radio) = 0;
    virtual void ReleasePushedButtons() = 0;
};

// The host of every control of the process; set by the shell before the first screen.
void SetControlHost(ControlHost* host);
ControlHost& Host();

}  // namespace shell

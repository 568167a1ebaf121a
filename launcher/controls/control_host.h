// What a control needs from the window and screen that hold it. The shell implements it for the
// main window and its control table; the controls library never reaches the shell otherwise.
#pragma once
#include <windows.h>
#include <string>

#include "host_slot.h"

namespace controls {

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

    // The screen's other controls.
    virtual DispCtrlRecord* FindNextOfKind(DispCtrlRecord* after, int kind) = 0;
    // The standard-control wrapper whose child is the window.
    virtual DispCtrlRecord* FindByChild(HWND child) = 0;
    // Takes the focus flag from every standard control but the one given (NULL: from all).
    virtual void ClearStandardFocus(const DispCtrlRecord* except) = 0;
    // A wrapper lives on the screen: the main window passes its own focus on to the focused control.
    virtual void SetStandardCtrlPresent(bool present) = 0;
    // Windows being destroyed: every procedure of the wrappers ignores them.
    virtual void MarkDestroying(HWND window) = 0;
    virtual bool IsDestroying(HWND window) = 0;
    // The push button the main window gives the focus back to when it is focused again.
    virtual void RememberFocusWindow(HWND window) = 0;
    virtual void ForgetFocusWindow(HWND window) = 0;
    // The folder text the folder browser preselects, kept equal to the edit box's text.
    virtual void SetSharedFolder(const std::wstring& text) = 0;
    virtual bool RichEdit20() const = 0;  // "RichEdit20W" is registered, else "RichEdit"
    virtual int NextChildId() = 0;        // 4100 at the start of every screen
    virtual int NextTimerId() = 0;        // the current timer id, then advanced
    virtual int CurrentTimerId() const = 0;
    virtual int MessageBox(UINT style, HWND owner, const std::wstring& text, const std::wstring& caption) = 0;

    // The script: the engine's INI cache, variables and events.
    virtual std::wstring ReadIniKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size) = 0;
    virtual std::wstring VarText(const wchar_t* name) = 0;
    virtual int VarInt(const wchar_t* name) = 0;
    virtual void SetVarInt(const wchar_t* name, int value) = 0;
    virtual void PostEvent(const wchar_t* name, const wchar_t* value) = 0;
};

// A host without a window, a screen or a script: every request is answered with nothing, so
// controls created then fail cleanly. The process has it until the shell installs its host; tests
// of windows that need only a few answers derive from it.
class DetachedControlHost : public ControlHost {
public:
    HINSTANCE Instance() const override { return GetModuleHandleW(nullptr); }
    HWND MainWindow() const override { return nullptr; }
    CImageRCCtrl* Images() const override { return nullptr; }
    HCURSOR HandCursor() const override { return nullptr; }
    bool ImeControl() const override { return false; }
    BYTE Charset() const override { return DEFAULT_CHARSET; }
    std::wstring Expand(const std::wstring& text) const override { return text; }
    int NextClassNumber() override { return counter_++; }
    void ResetTimerIds() override {}
    DispCtrlRecord* FindByWindow(HWND) override { return nullptr; }
    void PaintBackground(const DispCtrlRecord&, HDC) override {}
    int KeyDown(WPARAM) override { return 0; }
    int KeyUp(WPARAM) override { return 0; }
    void ClearFocusMarks() override {}
    void SetFocusMark(HWND) override {}
    void FocusCheckedRadio(DispCtrlRecord*) override {}
    void ReleaseRadioGroup(DispCtrlRecord&) override {}
    void ReleasePushedButtons() override {}
    DispCtrlRecord* FindNextOfKind(DispCtrlRecord*, int) override { return nullptr; }
    DispCtrlRecord* FindByChild(HWND) override { return nullptr; }
    void ClearStandardFocus(const DispCtrlRecord*) override {}
    void SetStandardCtrlPresent(bool) override {}
    void MarkDestroying(HWND) override {}
    bool IsDestroying(HWND) override { return false; }
    void RememberFocusWindow(HWND) override {}
    void ForgetFocusWindow(HWND) override {}
    void SetSharedFolder(const std::wstring&) override {}
    bool RichEdit20() const override { return true; }
    int NextChildId() override { return child_++; }
    int NextTimerId() override { return timer_++; }
    int CurrentTimerId() const override { return timer_; }
    int MessageBox(UINT, HWND, const std::wstring&, const std::wstring&) override { return IDCANCEL; }
    std::wstring ReadIniKey(const wchar_t*, const wchar_t*, const wchar_t*, size_t) override { return {}; }
    std::wstring VarText(const wchar_t*) override { return {}; }
    int VarInt(const wchar_t*) override { return 0; }
    void SetVarInt(const wchar_t*, int) override {}
    void PostEvent(const wchar_t*, const wchar_t*) override {}

private:
    int child_ = 4100;
    int timer_ = 1;
    int counter_ = 0;
};

// The host of every control of the process; installed by the shell before the first screen.
using ControlHostSlot = HostSlot<ControlHost, DetachedControlHost>;

inline ControlHost& Host()
{
    return ControlHostSlot::Get();
}

}  // namespace controls

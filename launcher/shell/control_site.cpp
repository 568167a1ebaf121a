#include "control_site.h"

#include <cwchar>
#include "ctrl_table.h"
#include "engine_bridge.h"
#include "message_box.h"
#include "shell_state.h"
#include "standard_ctrl.h"

namespace shell {

using namespace controls;

namespace {

class MainWindowHost : public ControlHost {
public:
    HINSTANCE Instance() const override { return Shell().instance; }
    HWND MainWindow() const override { return Shell().mainWindow; }
    CImageRCCtrl* Images() const override { return Shell().images.get(); }
    HCURSOR HandCursor() const override { return Shell().handCursor; }
    bool ImeControl() const override { return Shell().imeCtrl; }
    BYTE Charset() const override { return Shell().charset; }
    std::wstring Expand(const std::wstring& text) const override { return engine::Expand(text); }
    int NextClassNumber() override { return Shell().classCounter++; }
    void ResetTimerIds() override { Shell().timerIdCounter = 1; }
    DispCtrlRecord* FindByWindow(HWND window) override { return FindDispCtrlByHwnd(window); }
    void PaintBackground(const DispCtrlRecord& record, HDC dc) override { PaintCtrlBackground(record, dc); }
    int KeyDown(WPARAM key) override { return OnCtrlKeyDown(key); }
    int KeyUp(WPARAM key) override { return OnCtrlKeyUp(key); }
    void ClearFocusMarks() override { shell::ClearFocusMarks(); }
    void SetFocusMark(HWND window) override { SetFocusMarkByHwnd(window); }
    void FocusCheckedRadio(DispCtrlRecord* radio) override { shell::FocusCheckedRadio(radio); }
    void ReleaseRadioGroup(DispCtrlRecord& radio) override { shell::ReleaseRadioGroup(radio); }
    void ReleasePushedButtons() override { shell::ReleasePushedButtons(); }

    DispCtrlRecord* FindNextOfKind(DispCtrlRecord* after, int kind) override
    {
        return FindNextDispCtrlOfKind(after, kind);
    }
    DispCtrlRecord* FindByChild(HWND child) override { return FindStandardCtrlByChild(child); }
    void ClearStandardFocus(const DispCtrlRecord* except) override
    {
        ForEachCtrl([&](DispCtrlRecord& r) {
            if (&r != except)
                SetStandardFocusFlag(r, false);
        });
    }
    void SetStandardCtrlPresent(bool present) override { Shell().standardCtrlPresent = present; }
    void MarkDestroying(HWND window) override { SetWindowFlag(window); }
    bool IsDestroying(HWND window) override { return window && GetWindowFlag(window) != 0; }
    void RememberFocusWindow(HWND window) override { Shell().focusPending = window; }
    void ForgetFocusWindow(HWND window) override
    {
        ShellState& s = Shell();
        if (s.focusPending == window)
            s.focusPending = nullptr;
        if (s.focusLast == window)
            s.focusLast = nullptr;
    }
    void SetSharedFolder(const std::wstring& text) override
    {
        wchar_t* folder = Shell().sharedFolder;
        wcsncpy(folder, text.c_str(), 259);
        folder[259] = L'\0';
    }
    bool RichEdit20() const override { return Shell().richEdit20; }
    int NextChildId() override { return Shell().childIdCounter++; }
    int NextTimerId() override { return Shell().timerIdCounter++; }
    int CurrentTimerId() const override { return Shell().timerIdCounter; }
    int MessageBox(UINT style, HWND owner, const std::wstring& text, const std::wstring& caption) override
    {
        return ShowMessageBox(style, owner, text.c_str(), caption.c_str());
    }
    std::wstring ReadIniKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size) override
    {
        return engine::ReadKey(file, section, key, size);
    }
    std::wstring VarText(const wchar_t* name) override { return engine::GetVarText(name); }
    int VarInt(const wchar_t* name) override { return engine::GetVarInt(name); }
    void SetVarInt(const wchar_t* name, int value) override { engine::SetVarInt(name, value); }
    void PostEvent(const wchar_t* name, const wchar_t* value) override { engine::PostEvent(name, value); }
};

}  // namespace

ControlHost& MainWindowControlHost()
{
    static MainWindowHost host;
    return host;
}

}  // namespace shell

#include "control_site.h"

#include "ctrl_table.h"
#include "engine_bridge.h"
#include "shell_state.h"

namespace shell {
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
};

}  // namespace

ControlHost& MainWindowControlHost()
{
    static MainWindowHost host;
    return host;
}

}  // namespace shell

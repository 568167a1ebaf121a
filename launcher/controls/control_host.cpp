#include "control_host.h"

namespace shell {
namespace {

// Until a shell installs itself: no window, no table; controls created then fail cleanly.
class NoHost : public ControlHost {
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

private:
    int counter_ = 0;
};

NoHost g_noHost;
ControlHost* g_host = &g_noHost;

}  // namespace

void SetControlHost(ControlHost* host)
{
    g_host = host ? host : &g_noHost;
}

ControlHost& Host()
{
    return *g_host;
}

}  // namespace shell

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

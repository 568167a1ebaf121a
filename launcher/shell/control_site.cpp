/*
 * Gives the controls a single host object through which they reach the launcher's windows, focus
 * handling, screen counters and script variables; its methods mostly forward to shell and bridge
 * functions. The message charset and the shared folder live in one state object that
 * ResetControlSite returns to its defaults. LoadMessageCharset therefore has to run after a reset
 * for the configured charset to apply.
 */
#include "control_site.h"

#include <cwchar>
#include "ctrl_table.h"
#include "engine_bridge.h"
#include "focus_keys.h"
#include "input_method.h"
#include "launcher_module.h"
#include "main_surfaces.h"
#include "message_box.h"
#include "standard_ctrl.h"

namespace shell {

using namespace controls;

namespace {

struct SiteState {
    BYTE charset = DEFAULT_CHARSET;
    wchar_t sharedFolder[260] = {};
};

SiteState& Site()
{
    static SiteState site;
    return site;
}

// Kept outside SiteState so that ResetControlSite cannot set it back and hand out a number twice.
int g_classCounter = 0;  // window classes stay numbered for the whole process

class MainWindowHost : public ControlHost {
public:
    HINSTANCE Instance() const override { return LauncherInstance(); }
    // The shell:: prefix matters where a method shares its name with the function it calls:
    // without it the method would call itself without end.
    HWND MainWindow() const override { return shell::MainWindow(); }
    CImageRCCtrl* Images() const override { return ImageTable(); }
    HCURSOR HandCursor() const override { return shell::HandCursor(); }
    bool ImeControl() const override { return ImeControlled(); }
    BYTE Charset() const override { return Site().charset; }
    std::wstring Expand(const std::wstring& text) const override { return bridge::Expand(text); }
    int NextClassNumber() override { return g_classCounter++; }
    void ResetTimerIds() override { CurrentScreen().nextTimerId = 1; }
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
        // A null except matches no record, so the focus flag is then cleared everywhere.
        ForEachCtrl([&](DispCtrlRecord& r) {
            if (&r != except)
                SetStandardFocusFlag(r, false);
        });
    }
    void SetStandardCtrlPresent(bool present) override { shell::SetStandardCtrlPresent(present); }
    void MarkDestroying(HWND window) override { SetWindowFlag(window); }
    bool IsDestroying(HWND window) override { return window && GetWindowFlag(window) != 0; }
    void RememberFocusWindow(HWND window) override { SetPendingFocus(window); }
    void ForgetFocusWindow(HWND window) override { shell::ForgetFocusWindow(window); }
    void SetSharedFolder(const std::wstring& text) override { shell::SetSharedFolder(text); }
    bool RichEdit20() const override { return shell::RichEdit20(); }
    int NextChildId() override { return CurrentScreen().nextChildId++; }
    int NextTimerId() override { return CurrentScreen().nextTimerId++; }
    // Returns the id that NextTimerId will give out next, not the last one given: after ids 1 and
    // 2 it returns 3.
    int CurrentTimerId() const override { return CurrentScreen().nextTimerId; }
    int MessageBox(UINT style, HWND owner, const std::wstring& text, const std::wstring& caption) override
    {
        return ShowMessageBox(style, owner, text.c_str(), caption.c_str());
    }
    std::wstring ReadIniKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size) override
    {
        return bridge::ReadKey(file, section, key, size);
    }
    std::wstring VarText(const wchar_t* name) override { return bridge::GetVarText(name); }
    int VarInt(const wchar_t* name) override { return bridge::GetVarInt(name); }
    void SetVarInt(const wchar_t* name, int value) override { bridge::SetVarInt(name, value); }
    void PostEvent(const wchar_t* name, const wchar_t* value) override { bridge::PostEvent(name, value); }
};

}  // namespace

ControlHost& MainWindowControlHost()
{
    static MainWindowHost host;
    return host;
}

void ResetControlSite()
{
    Site() = SiteState();
}

void LoadMessageCharset()
{
    std::wstring value = bridge::Expand(L"`%MESSAGE%;STRING;CHARSET`").substr(0, 255);
    // Only the low byte counts: 128 stays 128, and 384 also gives 128. A missing value, text that
    // is no number and 0 itself all end up as DEFAULT_CHARSET.
    BYTE charset = static_cast<BYTE>(wcstol(value.c_str(), nullptr, 10) & 0xFF);
    Site().charset = charset ? charset : DEFAULT_CHARSET;
}

BYTE MessageCharset()
{
    return Site().charset;
}

// Returns a copy, so a caller's text does not change with a later SetSharedFolder.
std::wstring SharedFolder()
{
    return Site().sharedFolder;
}

void SetSharedFolder(const std::wstring& text)
{
    wchar_t* folder = Site().sharedFolder;
    // Holds at most 259 characters and cuts longer text without notice. The terminator is set by
    // hand because wcsncpy leaves it out when the text fills the count.
    wcsncpy(folder, text.c_str(), 259);
    folder[259] = L'\0';
}

}  // namespace shell

// The launcher's side of the controls, played by a test: an engine that reads the screen file and
// expands the test's variables as the launcher's does, an image table, a main window of the
// test's own and the records the test made, found by their windows. It is the controls' host for
// its life.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "control_host.h"
#include "disp_ctrl_record.h"
#include "image_table.h"
#include "screen_capture.h"
#include "script_engine.h"

namespace controlstest {

class TestControlHost : public controls::DetachedControlHost {
public:
    TestControlHost();
    ~TestControlHost() override;
    TestControlHost(const TestControlHost&) = delete;
    TestControlHost& operator=(const TestControlHost&) = delete;

    HWND MainWindow() const override { return main_; }
    controls::CImageRCCtrl* Images() const override { return &images_; }
    std::wstring Expand(const std::wstring& text) const override { return engine_.ExpandMacro(text); }
    controls::DispCtrlRecord* FindByWindow(HWND window) override;
    std::wstring ReadIniKey(const wchar_t* file, const wchar_t* section, const wchar_t* key, size_t size) override;

    // A script variable, named without its percent signs.
    void SetVariable(const wchar_t* name, const std::wstring& value);

    // A shown top-level window with a client area of the size, in one colour, that the controls
    // are children of.
    HWND ShowMainWindow(int width, int height, COLORREF background);
    // The control of a section of the screen file: the keys of its kind read (its other fields
    // keep their defaults), at the area given in main-window coordinates, its window created by
    // its kind as the factory does.
    controls::DispCtrlRecord& AddControl(const std::wstring& screenFile, const std::wstring& section, int kind,
                                      const RECT& area);
    // The main window's client area once every window has painted and two pictures agree.
    testsupport::ScreenCapture Picture();

private:
    CScriptEngine engine_;
    mutable controls::CImageRCCtrl images_;
    HWND main_ = nullptr;
    HBRUSH background_ = nullptr;
    std::vector<std::unique_ptr<controls::DispCtrlRecord>> records_;
    controls::ControlHostSlot::Scoped installed_{*this};  // last: taken back first
};

}  // namespace controlstest

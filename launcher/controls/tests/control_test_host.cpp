/*
 * Lets a test build launcher controls as real windows and take pictures of them. ShowMainWindow
 * comes first, because MainWindow is null until then; AddControl then reads a section's keys and
 * has the kind create its window, and Picture repaints and captures the result. The records belong
 * to the host, which finds them again by window and tears them down in its destructor.
 */
#include "control_test_host.h"

#include <vector>

#include "control_kinds.h"
#include "launcher_ini.h"
#include "pixel_probe.h"
#include "section_keys.h"
#include "variables.h"

namespace controlstest {
namespace {

const wchar_t kMainClass[] = L"ControlsTestMain";

// Handles what is queued and returns as soon as the queue is empty, without waiting for more.
// Picture also passes it on, so that the windows can paint while the capture settles.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

TestControlHost::TestControlHost()
{
    images_.Create();
}

// Each kind destroys its control before the record's window class is unregistered, since Windows
// refuses to unregister a class that still has windows. The main window goes before the brush it
// paints with.
TestControlHost::~TestControlHost()
{
    for (auto& record : records_) {
        if (const controls::KindOps* ops = controls::FindKindOps(record->kind))
            ops->destroy(*record);
        if (record->className[0])
            UnregisterClassW(record->className, Instance());
    }
    if (main_)
        DestroyWindow(main_);
    if (background_)
        DeleteObject(background_);
}

controls::DispCtrlRecord* TestControlHost::FindByWindow(HWND window)
{
    // The first test keeps a null window from matching a record that has no window yet.
    for (auto& record : records_)
        if (record->window && record->window == window)
            return record.get();
    return nullptr;
}

// The launcher's own read: the engine's INI cache, cut to the buffer's size.
std::wstring TestControlHost::ReadIniKey(const wchar_t* file, const wchar_t* section, const wchar_t* key,
                                         size_t size)
{
    // One zeroed element more than the read is told of, so the text is terminated even when it is
    // cut.
    std::vector<wchar_t> buffer(size + 1, L'\0');
    if (KV4GetPrivateProfileString(section, key, buffer.data(), static_cast<DWORD>(size), file) == 0)
        return std::wstring();
    return buffer.data();
}

void TestControlHost::SetVariable(const wchar_t* name, const std::wstring& value)
{
    engine_.Variables().SetString(name, value);
}

HWND TestControlHost::ShowMainWindow(int width, int height, COLORREF background)
{
    background_ = CreateSolidBrush(background);
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = Instance();
    wc.hbrBackground = background_;
    wc.lpszClassName = kMainClass;
    // Registering a name that is already taken fails, which would leave the old class and its
    // background in use.
    UnregisterClassW(kMainClass, Instance());  // the last test's brush
    RegisterClassExW(&wc);
    main_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMainClass, L"Controls", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                            40, width, height, nullptr, nullptr, Instance(), nullptr);
    PumpMessages();
    return main_;
}

controls::DispCtrlRecord& TestControlHost::AddControl(const std::wstring& screenFile, const std::wstring& section,
                                                   int kind, const RECT& area)
{
    // Records are held by pointer, so references returned earlier stay valid when the vector
    // grows.
    records_.push_back(std::make_unique<controls::DispCtrlRecord>());
    controls::DispCtrlRecord& record = *records_.back();
    record.section = section;
    record.kind = kind;
    // The record is already in the vector, hence the -1: the first control gets 6000, the second
    // 6001.
    record.id = 6000 + static_cast<int>(records_.size()) - 1;
    record.area = area;
    record.client = RECT{0, 0, area.right - area.left, area.bottom - area.top};
    controls::ReadKindKeys(record, controls::SectionKeys(screenFile, section));
    if (const controls::KindOps* ops = controls::FindKindOps(kind)) {
        // Set only around create, while the record may not yet be found by its window.
        controls::SetCreatingRecord(kind, &record);
        ops->create(record);
        controls::SetCreatingRecord(kind, nullptr);
    }
    return record;
}

testsupport::ScreenCapture TestControlHost::Picture()
{
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return SettledPicture(main_, 3000, PumpMessages);
}

}  // namespace controlstest

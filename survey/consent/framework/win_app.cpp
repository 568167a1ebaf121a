// The one application object is reachable from the dialogs, as in the usual dialog frameworks.
#include "win_app.h"

namespace framework {

namespace {
// Set by the WinApp constructor and cleared by its destructor, so it is null before an application
// object exists.
WinApp* g_current = nullptr;
}

WinApp::WinApp()
{
    g_current = this;
}

WinApp::~WinApp()
{
    // Only the registered object clears the pointer: if a second object has replaced the first,
    // destroying the first leaves the second reachable.
    if (g_current == this)
        g_current = nullptr;
}

WinApp* WinApp::Current()
{
    return g_current;
}

int WinApp::Run(HINSTANCE instance, const wchar_t* commandLine)
{
    instance_ = instance;
    // A std::wstring must not be built from a null pointer, so null becomes empty text.
    commandLine_ = commandLine ? commandLine : L"";
    InitInstance();
    return ExitInstance();
}

std::wstring ArgumentsOf(const wchar_t* fullCommandLine)
{
    if (!fullCommandLine)
        return {};
    const wchar_t* p = fullCommandLine;
    // A quoted program name may hold spaces and ends at the next quote; an unquoted one ends at
    // the first space or tab.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

}  // namespace framework

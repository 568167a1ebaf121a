// ZorvikConsent: the application object runs the program; the exit code is always -1.
#include <windows.h>

#include "consent_app.h"
#include "framework/win_app.h"

namespace {
consent::ZORVIKCONSENT theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Libraries the program loads come from the system folder only.
    SetDllDirectoryW(L"");
    return theApp.Run(instance, framework::ArgumentsOf(GetCommandLineW()).c_str());
}

// "RUNDLL64.EXE" of the install medium: installs the printer queue that its printer set-up
// arguments describe ("/q /if /f "inf" /r "port" /m "model" /u"); the exit code is the result.
#include <windows.h>

#include "call_log.h"
#include "print_setup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring arguments = printsetup::ArgumentsOf(GetCommandLineW());
    const DWORD result = printsetup::InstallPrinterQueueFromArguments(arguments);
    printsetup::AppendCallLog(arguments, result);
    return static_cast<int>(result);
}

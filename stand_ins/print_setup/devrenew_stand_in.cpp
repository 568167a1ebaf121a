// "Devrenew.exe" of the install medium: updates the driver of the present devices with a hardware
// id from a driver INF ("hardware id" "inf"); the exit code is the result.
#include <windows.h>

#include "call_log.h"
#include "print_setup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring arguments = printsetup::ArgumentsOf(GetCommandLineW());
    const std::vector<std::wstring> words = printsetup::SplitCommandLine(arguments);
    const DWORD result = words.size() == 2 ? printsetup::UpdateDeviceDriver(words[0], words[1])
                                           : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    printsetup::AppendCallLog(arguments, result);
    return static_cast<int>(result);
}

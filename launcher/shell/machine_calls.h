// The shell's calls that change the machine, through the machine table.
#pragma once
#include <windows.h>

namespace shell {

// 0 ejected, 1 the volume could not be locked or ejected, 2 not a CD-ROM drive, 3 the launcher
// runs from its own folder (no source medium was named).
int EjectSourceMedium(wchar_t driveLetter);
// Restarts the machine: the shutdown request with the shutdown privilege, else the session end.
void Reboot();
// The user's AutoRun policy, kept at start and put back at exit.
DWORD SaveAutoRunPolicy();
void SetAutoRunPolicy(DWORD value);

}  // namespace shell

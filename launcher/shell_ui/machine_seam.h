// The calls that change the machine itself (restart, ejecting the source medium). The product
// uses the real API; tests swap entries to observe a request without acting on the machine.
#pragma once
#include <windows.h>

namespace shell {

struct MachineSeam {
    BOOL(WINAPI* initiateSystemShutdown)(LPWSTR machine, LPWSTR message, DWORD timeout, BOOL forceClose,
                                         BOOL reboot);
    BOOL(WINAPI* exitWindowsEx)(UINT flags, DWORD reason);
    UINT(WINAPI* getDriveType)(LPCWSTR root);
    HANDLE(WINAPI* createFile)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* deviceIoControl)(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD returned, LPOVERLAPPED overlapped);
};

MachineSeam& Machine();
// Puts the real API back into every entry.
void ResetMachineSeam();

}  // namespace shell

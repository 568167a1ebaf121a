// Process entry of the launcher: single instance, start-up, message loop and shutdown.
#pragma once
#include <windows.h>

namespace shell {

// commandLine: the process's own when null.
int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine = nullptr);
bool CInfoGetKvsetPas();
void StartScriptEngine();
void CleanupOnExit();
void SendCloseOrder();
int EjectSourceMedium(wchar_t driveLetter);
void Reboot();
void SetAutoRunPolicy(DWORD value);
DWORD SaveAutoRunPolicy();
DWORD GetDllVersion(const wchar_t* library);
// The RunOnce rerun registration of a REBOOT_RERUN end; replaceable until the resume code exists.
extern void (*SetRunOnceRerun)();

}  // namespace shell

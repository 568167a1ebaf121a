// Start and end of the engine and of the window's resources, and what the end of the run asks for.
#pragma once
#include <windows.h>

namespace shell {

// Configures the debug log, starts the engine and creates the image table (inside WM_CREATE).
void StartScriptEngine();
// Closes the main window as WM_CLOSE does (the input method's status window is opened first).
void CloseMainWindow(HWND window);
// Frees the screen, stops and deletes the engine, releases the window's surfaces and, when the
// script ended with a restart, registers the rerun and restarts the machine.
void CleanupOnExit();
// Asks the exec-pipe server to close (after the message loop).
void SendCloseOrder();

// The end of the run: no restart, no rerun, no eject.
void ResetExitFlags();
// WM_SCRIPT_END with a restart: the machine restarts at exit, with a rerun registration or not.
void RestartAtExit();
void RerunAtExit(bool rerun);
// Whether the script asked for the source medium to be ejected (known once the engine is stopped).
bool EjectAtExit();

}  // namespace shell

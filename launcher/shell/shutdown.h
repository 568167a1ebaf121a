// Start and end of the engine and of the window's resources.
#pragma once

namespace shell {

// Configures the debug log, starts the engine and creates the image table (inside WM_CREATE).
void StartScriptEngine();
// Frees the screen, stops and deletes the engine, releases the window's surfaces and, when the
// script ended with a restart, registers the rerun and restarts the machine.
void CleanupOnExit();
// Asks the exec-pipe server to close (after the message loop).
void SendCloseOrder();

}  // namespace shell

// Installs the handlers of every action family of this library with the dispatcher.
#pragma once

// The variable and registry actions as defaults (a handler already registered stays), the file,
// folder, program, DLL, language, drive, progress, system, proxy, dialog, rerun and install-record
// actions in place of any earlier handler.
void RegisterActions();

// Installs the handlers of every action family of this library with the dispatcher.
#pragma once

// The variable and registry actions as defaults (a handler already registered stays), the file,
// folder, program and DLL actions in place of any earlier handler.
void RegisterActions();

// Process entry of the launcher: single instance, start-up, message loop and shutdown.
#pragma once
#include <windows.h>

#include "machine_calls.h"
#include "shutdown.h"

namespace shell {

// The mutex that keeps the launcher to a single instance.
constexpr wchar_t kMutexName[] = L"XR Raster Driver CD-ROM Druvex Setup";

// commandLine: the process's own when null.
int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine = nullptr);
// Every part of the shell in its empty state; the window classes keep their numbers.
void InitShellGlobals();

}  // namespace shell

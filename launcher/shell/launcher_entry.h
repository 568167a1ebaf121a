// Process entry of the launcher: single instance, start-up, message loop and shutdown.
#pragma once
#include <windows.h>

#include "machine_calls.h"
#include "shutdown.h"

namespace shell {

// commandLine: the process's own when null.
int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine = nullptr);

}  // namespace shell

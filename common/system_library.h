// Loading of Windows libraries from the system folder only.
#pragma once
#include <windows.h>

// Loads a library from the system folder: a copy of the same name planted in the
// program's folder or in the current folder is never taken. Returns NULL on failure.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

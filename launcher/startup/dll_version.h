// The version a system library reports through DllGetVersion.
#pragma once
#include <windows.h>

// Major version in the high word, minor in the low word; 0 when the library or its
// DllGetVersion is missing. A library not loaded yet is loaded from the system folder for the call.
DWORD GetDllVersion(const wchar_t* library);

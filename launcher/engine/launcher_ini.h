// Bounded reads of script INI files through the INI cache of the one engine.
#pragma once
#include <windows.h>

// All values of the key joined by ",", trimmed, into buffer (size in characters).
// Returns the length, 0 for missing arguments (buffer untouched), -1 when the buffer is too small.
int KV4GetPrivateProfileString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                               DWORD size, const wchar_t* file);

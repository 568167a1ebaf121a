// Whether the survey programs may be installed on this system (ZorvikLink's version list).
#pragma once
#include <windows.h>

// version is NULL when it could not be read.
bool IsOsUnsupported(const OSVERSIONINFOEXW* version);
// The first unsupported system version (major << 16 | minor) for this program version from
// ZorvikLink's key/value list; 0 when the list has none.
DWORD FirstUnsupportedVersion(const DWORD* keys, const DWORD* values, size_t count);

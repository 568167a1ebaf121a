// Choice of the target decoration of an INF's manufacturer line ("NTx86.6.0", "NTamd64", ...).
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>

// The platform the driver is installed for.
enum class DriverPlatform { x86, amd64 };

struct WindowsVersion {
    DWORD major = 0;
    DWORD minor = 0;
};

// The decoration for the given Windows version and platform, or none. A decoration naming another
// platform is never taken; among the rest an exact version wins at once, else the highest version
// below the running one (a later decoration of equal version replaces an earlier one).
std::optional<std::wstring> SelectInfDecoration(const std::vector<std::wstring>& decorations,
                                                WindowsVersion running, DriverPlatform platform);

// The running Windows version; none on a non-NT platform.
std::optional<WindowsVersion> RunningNtVersion();

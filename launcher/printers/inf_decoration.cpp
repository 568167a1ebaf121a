/*
 * Picks the decoration of an INF manufacturer line that suits a platform and Windows version.
 * SelectInfDecoration parses each text, drops those for another platform and compares versions by
 * major, then minor number; RunningNtVersion supplies the version of the running system.
 */
#include "inf_decoration.h"

#include <cwchar>

namespace {

constexpr size_t kMaxDecoration = 255;

struct Decoration {
    std::wstring platform;  // between "NT" and the first point; empty when none is named
    WindowsVersion version;
};

DWORD ReadNumber(const std::wstring& text, size_t from)
{
    // Stops at the first character that is not a digit, so "6.0" gives 6; an empty field gives 0.
    return static_cast<DWORD>(wcstoul(text.c_str() + from, nullptr, 10));
}

// Only "NT" decorations carry a platform and a version; every other one counts as 0.0 for all.
Decoration Parse(const std::wstring& text)
{
    Decoration parsed;
    if (text.compare(0, 2, L"NT") != 0)
        return parsed;
    // "NTx86.6.1" gives platform "x86", major 6 and minor 1; "NTamd64" has no point and keeps
    // version 0.0.
    const size_t point = text.find(L'.');
    parsed.platform = text.substr(2, point == std::wstring::npos ? std::wstring::npos : point - 2);
    if (point == std::wstring::npos)
        return parsed;
    parsed.version.major = ReadNumber(text, point + 1);
    const size_t second = text.find(L'.', point + 1);
    if (second != std::wstring::npos)
        parsed.version.minor = ReadNumber(text, second + 1);
    return parsed;
}

// A driver for one platform cannot serve another: x86 and amd64 decorations exclude each other.
bool FitsPlatform(const std::wstring& named, DriverPlatform platform)
{
    if (named.empty())
        return true;
    const wchar_t* wanted = platform == DriverPlatform::amd64 ? L"amd64" : L"x86";
    return _wcsicmp(named.c_str(), wanted) == 0;
}

bool Below(WindowsVersion a, WindowsVersion b)
{
    return a.major < b.major || (a.major == b.major && a.minor < b.minor);
}

bool Equal(WindowsVersion a, WindowsVersion b)
{
    return a.major == b.major && a.minor == b.minor;
}

}  // namespace

std::optional<std::wstring> SelectInfDecoration(const std::vector<std::wstring>& decorations,
                                                WindowsVersion running, DriverPlatform platform)
{
    std::optional<std::wstring> best;
    WindowsVersion bestVersion;
    for (const std::wstring& text : decorations) {
        const Decoration decoration = Parse(text);
        if (!FitsPlatform(decoration.platform, platform))
            continue;
        const std::wstring kept = text.substr(0, kMaxDecoration);
        if (Equal(decoration.version, running))
            return kept;
        // bestVersion starts at 0.0, so a decoration without a version can serve as the fallback.
        // Running 6.1 with NTx86, NTx86.5.1, NTx86.6.0 and NTx86.10.0 yields NTx86.6.0, as 10.0 is
        // not below 6.1.
        if (Below(decoration.version, running) && !Below(decoration.version, bestVersion)) {
            best = kept;
            bestVersion = decoration.version;
        }
    }
    return best;
}

std::optional<WindowsVersion> RunningNtVersion()
{
    OSVERSIONINFOW info = {};
    // GetVersionExW fails unless the structure's size is set first.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return std::nullopt;
    return WindowsVersion{info.dwMajorVersion, info.dwMinorVersion};
}

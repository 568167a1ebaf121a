// The OS sections of the launcher INI: [KELVOR] OS lists section names, each with TYPE ("NT" or
// "9x"), FROM and TO (major, minor, build) and the NAME the scripts see as OS.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct RunningVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD platform = VER_PLATFORM_WIN32_NT;
};

struct OsSection {
    std::wstring type;
    std::vector<std::wstring> from;
    std::vector<std::wstring> to;
    std::wstring name;
};

constexpr wchar_t kUnknownOs[] = L"WinUNKNOWN";

bool OsSectionFits(const OsSection& section, const RunningVersion& running);
// NAME of the first section that fits, else "WinUNKNOWN".
std::wstring MatchOsSections(const std::vector<OsSection>& sections, const RunningVersion& running);

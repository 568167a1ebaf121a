// A section fits only when both bounds are complete: a bound with fewer or more than three
// numbers is a typing error in the medium and must not match every system.
#include "os_sections.h"

#include <cwchar>
#include <tuple>

#include "string_helpers.h"

namespace {

using Triple = std::tuple<DWORD, DWORD, DWORD>;

bool ReadTriple(const std::vector<std::wstring>& values, Triple& out)
{
    if (values.size() != 3)
        return false;
    out = Triple(wcstoul(values[0].c_str(), nullptr, 10), wcstoul(values[1].c_str(), nullptr, 10),
                 wcstoul(values[2].c_str(), nullptr, 10));
    return true;
}

bool TypeFits(const std::wstring& type, DWORD platform)
{
    if (platform == VER_PLATFORM_WIN32_WINDOWS)
        return CompareNoCase(type, L"9x") == 0;
    if (platform == VER_PLATFORM_WIN32_NT)
        return CompareNoCase(type, L"NT") == 0;
    return false;
}

}  // namespace

bool OsSectionFits(const OsSection& section, const RunningVersion& running)
{
    Triple from;
    Triple to;
    if (!ReadTriple(section.from, from) || !ReadTriple(section.to, to))
        return false;
    const Triple now(running.major, running.minor, running.build);
    return from <= now && now <= to && TypeFits(section.type, running.platform);
}

std::wstring MatchOsSections(const std::vector<OsSection>& sections, const RunningVersion& running)
{
    for (const OsSection& section : sections)
        if (OsSectionFits(section, running))
            return section.name;
    return kUnknownOs;
}

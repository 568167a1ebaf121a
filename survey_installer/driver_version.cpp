/*
 * Reads the version text of an installed copy, splits it into up to three numbers and compares
 * them with fixed limits. A text that cannot be read comes back empty, which parses to 0, 0, 0 and
 * so counts as not newer.
 */
#include "driver_version.h"

#include <windows.h>
#include <setupapi.h>
#include <cwchar>
#include <cstdlib>

CopyVersion ParseCopyVersion(const std::wstring& text)
{
    CopyVersion v;
    const wchar_t* p = text.c_str();
    while (v.count < 3) {
        while (*p == L' ' || *p == L'\t' || *p == L'.')
            ++p;
        if (*p == L'\0')
            break;
        wchar_t* end = nullptr;
        // Base 0 makes the prefix decide, so "6.010.2" gives 6, 8, 2. Text that is not a number
        // ends the parse, and the remaining parts stay 0.
        long value = std::wcstol(p, &end, 0);
        if (end == p)
            break;
        v.parts[v.count++] = value;
        p = end;
    }
    return v;
}

bool IsNewerThanInstaller(const CopyVersion& v)
{
    const long* n = v.parts;
    return n[0] > 6 || (n[0] == 6 && (n[1] > 7 || (n[1] == 7 && n[2] > 0)));
}

bool IsNewerThanPreinstaller(const CopyVersion& v)
{
    const long* n = v.parts;
    return n[0] > 6 || (n[0] == 6 && n[1] > 7);
}

std::wstring InstalledCopyVersionText(void* inf)
{
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SetupGetTargetPathW(static_cast<HINF>(inf), nullptr, L"UNINSTALLER", folder, MAX_PATH, nullptr))
        return {};
    std::wstring path = std::wstring(folder) + L"\\SETUP.INI";
    HINF installed = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (installed == INVALID_HANDLE_VALUE)
        return {};
    INFCONTEXT line;
    wchar_t field[256] = {};
    bool ok = SetupFindFirstLineW(installed, L"VERSION", L"DriverVer", &line) &&
              SetupGetStringFieldW(&line, 2, field, 256, nullptr);
    SetupCloseInfFile(installed);
    return ok ? field : L"";
}

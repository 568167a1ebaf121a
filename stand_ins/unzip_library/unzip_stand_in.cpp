// Stand-in of the outside unzip library "UnZip.dll": extracts a zip package into a folder. cdecl
// entry points, as the launcher binds them. Result 0 is success; every other value names the
// reason (zip::Result). The library may check entry names or trust them: with the environment
// variable UNZIP_STANDIN_NAMES set to "unchecked" (chosen by a test) every entry goes where its
// name points, outside the target folder too.
#include <windows.h>

#include <string>
#include <vector>

#include "zip_archive.h"

namespace {

constexpr DWORD kExpectedFlags = 0x80000002;

// What the last UnZip wrote, for RemoveAllFiles.
std::vector<std::wstring> g_lastWritten;

bool NamesUnchecked()
{
    wchar_t mode[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"UNZIP_STANDIN_NAMES", mode, 16);
    return length > 0 && length < 16 && _wcsicmp(mode, L"unchecked") == 0;
}

}  // namespace

extern "C" int __cdecl UnZip(const wchar_t* zipPath, const wchar_t* targetFolder, DWORD flags)
{
    if (!zipPath || !targetFolder)
        return static_cast<int>(zip::Result::BadArguments);
    if (flags != kExpectedFlags)
        return static_cast<int>(zip::Result::BadFlags);
    g_lastWritten.clear();
    return static_cast<int>(zip::ExtractAll(zipPath, targetFolder, &g_lastWritten, !NamesUnchecked()));
}

// Removes the files and folders that the last UnZip made; 0 when all of them went.
extern "C" int __cdecl RemoveAllFiles()
{
    int failures = 0;
    for (auto it = g_lastWritten.rbegin(); it != g_lastWritten.rend(); ++it)
        if (!DeleteFileW(it->c_str()) && !RemoveDirectoryW(it->c_str()))
            ++failures;
    g_lastWritten.clear();
    return failures;
}

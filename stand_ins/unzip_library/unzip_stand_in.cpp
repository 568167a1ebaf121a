// Stand-in of the outside unzip library "UnZip.dll": extracts a zip package into a folder. cdecl
// entry points, as the launcher binds them. Result 0 is success; every other value names the
// reason (zip::Result).
#include <windows.h>

#include <string>
#include <vector>

#include "zip_archive.h"

namespace {

constexpr DWORD kExpectedFlags = 0x80000002;

// What the last UnZip wrote, for RemoveAllFiles.
std::vector<std::wstring> g_lastWritten;

}  // namespace

extern "C" int __cdecl UnZip(const wchar_t* zipPath, const wchar_t* targetFolder, DWORD flags)
{
    if (!zipPath || !targetFolder)
        return static_cast<int>(zip::Result::BadArguments);
    if (flags != kExpectedFlags)
        return static_cast<int>(zip::Result::BadFlags);
    g_lastWritten.clear();
    return static_cast<int>(zip::ExtractAll(zipPath, targetFolder, &g_lastWritten));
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

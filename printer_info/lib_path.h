// Where Tessline finds its outside libraries and the host program's ostrelbase.ini.
#pragma once
#include <string>

namespace tess {

constexpr size_t kPathChars = 260;

// Folder of the host program (no trailing backslash); empty when it cannot be read.
std::wstring hostProgramFolder();
// File name of the host program without folder and extension.
std::wstring hostProgramBaseName();
// ostrelbase.ini beside the host program; empty when the folder cannot be read.
std::wstring ostrelIniPath();
// Full path of an outside library: beside the host program, or where ostrelbase.ini's
// [library] section or a registry value named by the library's own section points.
bool getLibPath(const wchar_t* libraryFileName, wchar_t (&path)[kPathChars]);
// The same lookup for a given INI file and base folder.
bool resolveLibPath(const std::wstring& ini, const std::wstring& base, const wchar_t* libraryFileName,
                    wchar_t (&path)[kPathChars]);
// Resolves . and .. parts; empty on failure.
std::wstring normalisePath(const std::wstring& path);
bool fileExists(const std::wstring& path);
std::wstring readIniString(const std::wstring& ini, const wchar_t* section, const wchar_t* key,
                           const wchar_t* fallback, size_t capacity);

}  // namespace tess

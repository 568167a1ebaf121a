// The folder variables of the start-up: the medium's own folders, the system's folders and the
// registry paths named after the medium's volume label.
#pragma once
#include <string>

class CScriptEngine;

// "C:\" for a drive path, "\\server\" for a UNC path; empty when the path has neither.
std::wstring VolumeRootOf(const std::wstring& path);
// The label as a name part: blanks become '_', no label is "VOL_UNKNOWN".
std::wstring VolumeLabelName(const std::wstring& label);
// "C:" (upper-cased) for a drive path, "\\server\share" for a UNC path.
std::wstring SystemDriveOf(const std::wstring& path);

void SetFolderVariables(CScriptEngine& engine, const std::wstring& source);

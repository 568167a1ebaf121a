// The plain text package format of the older unzip tests (first line "KVZIP").
#pragma once
#include <windows.h>

bool IsTextArchive(const wchar_t* path);
// 0, or 3 (not such a package) or 4 (an entry could not be written).
int ExtractTextArchive(const wchar_t* zipPath, const wchar_t* targetFolder);

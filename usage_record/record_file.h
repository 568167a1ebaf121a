// Saving of usage records as "<name>_YYMMDD.zrk" files in the caller's folder.
#pragma once
#include <string>

// A name is taken only as one plain file-name element: no separators, no drive or stream
// colon, no wildcard or control characters, no "." or "..", no reserved device name.
bool IsSafeRecordName(const std::wstring& name);
// 1 when the whole record was written; a failed write leaves no file behind.
int SaveRecordFile(const wchar_t* folder, const wchar_t* name, const char* record);

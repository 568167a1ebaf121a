/*
 * Writes a record to a dated file in a given folder, after checking that the name is acceptable as
 * a single path element. SaveRecordFile runs that check before it builds a path, and each later
 * step that fails also ends in a result of 0.
 */
#include "record_file.h"

#include <windows.h>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win_handles.h"

namespace {

constexpr size_t kPathChars = 260;

const wchar_t* const kReservedNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$", L"COM1", L"COM2", L"COM3", L"COM4",
    L"COM5", L"COM6", L"COM7", L"COM8", L"COM9",   L"LPT1",    L"LPT2", L"LPT3", L"LPT4", L"LPT5",
    L"LPT6", L"LPT7", L"LPT8", L"LPT9",
};

bool HasForbiddenCharacter(const std::wstring& name)
{
    for (wchar_t c : name) {
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr)
            return true;
    }
    return false;
}

// Windows drops trailing dots and blanks and treats "CON.x" like "CON".
bool IsReservedDeviceName(const std::wstring& name)
{
    // "NUL.txt" is cut to "NUL" and "COM9 " is trimmed to "COM9", while "COM10" matches no entry
    // and passes.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && (base.back() == L' ' || base.back() == L'.'))
        base.pop_back();
    for (const wchar_t* reserved : kReservedNames) {
        if (_wcsicmp(base.c_str(), reserved) == 0)
            return true;
    }
    return false;
}

bool IsOnlyDots(const std::wstring& name)
{
    return name.find_first_not_of(L'.') == std::wstring::npos;
}

bool WriteAll(HANDLE file, const char* record)
{
    size_t length = std::strlen(record);
    DWORD written = 0;
    return WriteFile(file, record, static_cast<DWORD>(length), &written, nullptr) && written == length;
}

}  // namespace

bool IsSafeRecordName(const std::wstring& name)
{
    return !name.empty() && !IsOnlyDots(name) && !HasForbiddenCharacter(name) && !IsReservedDeviceName(name);
}

int SaveRecordFile(const wchar_t* folder, const wchar_t* name, const char* record)
{
    if (!IsSafeRecordName(name))
        return 0;
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    wchar_t path[kPathChars + 1] = {};
    // The array keeps one zeroed element beyond the 260 characters, so a path of exactly 260 is
    // still terminated; a longer one returns a negative value.
    int length = _snwprintf(path, kPathChars, L"%s\\%s_%02d%02d%02d.zrk", folder, name, now.wYear % 100,
                            now.wMonth, now.wDay);
    if (length < 0)  // longer than 260 characters
        return 0;
    // CREATE_ALWAYS replaces a record already saved today under the same name.
    win::UniqueFile file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    if (!WriteAll(file.get(), record)) {
        // The handle was opened without sharing, so it must be closed before DeleteFileW can
        // remove the partial file.
        file.reset();
        DeleteFileW(path);
        return 0;
    }
    return 1;
}

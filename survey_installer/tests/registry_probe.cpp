/*
 * Reads and writes registry values for tests, opening and closing the key within each call so that
 * no handle outlives it. The readers go through Open and report a missing key or value as a plain
 * result instead of an error. The writers go through Create, which makes the key when it is
 * absent, and they do not report failures, so a failed write shows only in a later read.
 */
#include "registry_probe.h"

#include "win_handles.h"

namespace installertest {
namespace {

win::UniqueKey Open(HKEY root, const std::wstring& key, REGSAM access, REGSAM view)
{
    // A failed call leaves the handle reset, which is what the callers' truth tests rely on.
    win::UniqueKey handle;
    if (RegOpenKeyExW(root, key.c_str(), 0, access | view, handle.put()) != ERROR_SUCCESS)
        handle.reset();
    return handle;
}

win::UniqueKey Create(HKEY root, const std::wstring& key, REGSAM view)
{
    win::UniqueKey handle;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, handle.put(), nullptr) !=
        ERROR_SUCCESS)
        handle.reset();
    return handle;
}

}  // namespace

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view)
{
    return static_cast<bool>(Open(root, key, KEY_READ, view));
}

// A value stored with zero bytes counts as existing, because only -1 means absent.
bool ValueExists(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view)
{
    return StoredSize(root, key, value, view) >= 0;
}

// The caller's missing value also stands for a wrong type or for data larger than four bytes.
DWORD Dword(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view, DWORD missing)
{
    auto handle = Open(root, key, KEY_READ, view);
    DWORD data = 0, size = sizeof data, type = 0;
    if (!handle || RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
                       ERROR_SUCCESS || type != REG_DWORD)
        return missing;
    return data;
}

// Gives 0 for an absent value as well as for a stored zero.
ULONGLONG Qword(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view)
{
    auto handle = Open(root, key, KEY_READ, view);
    ULONGLONG data = 0;
    DWORD size = sizeof data, type = 0;
    if (!handle || RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
                       ERROR_SUCCESS || type != REG_QWORD)
        return 0;
    return data;
}

std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view)
{
    auto handle = Open(root, key, KEY_READ, view);
    wchar_t data[1024] = {};
    // One wchar_t is held back for the terminator: at most 2046 of the 2048 bytes are filled, so
    // the index below is 1023 at the highest. A longer text makes the query fail and reads as
    // "(missing)".
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    if (!handle || RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
                       ERROR_SUCCESS)
        return L"(missing)";
    data[size / sizeof(wchar_t)] = L'\0';
    return data;
}

long StoredSize(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view)
{
    auto handle = Open(root, key, KEY_READ, view);
    DWORD size = 0;
    // Without a data buffer the query returns only the size.
    if (!handle || RegQueryValueExW(handle.get(), value, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<long>(size);
}

void SetDword(HKEY root, const std::wstring& key, const wchar_t* value, DWORD data, REGSAM view)
{
    if (auto handle = Create(root, key, view))
        RegSetValueExW(handle.get(), value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void SetQword(HKEY root, const std::wstring& key, const wchar_t* value, ULONGLONG data, REGSAM view)
{
    if (auto handle = Create(root, key, view))
        RegSetValueExW(handle.get(), value, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void SetText(HKEY root, const std::wstring& key, const wchar_t* value, const std::wstring& data, REGSAM view)
{
    // The size counts the terminator, so "abc" is stored as 8 bytes.
    if (auto handle = Create(root, key, view))
        RegSetValueExW(handle.get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void DeleteKeyTree(HKEY root, const std::wstring& key, REGSAM view)
{
    // With a null sub-key RegDeleteTreeW empties the key but keeps it. RegDeleteKeyExW refuses a
    // key that still has sub-keys, so it has to come second.
    if (auto handle = Open(root, key, KEY_ALL_ACCESS, view))
        RegDeleteTreeW(handle.get(), nullptr);
    RegDeleteKeyExW(root, key.c_str(), view, 0);
}

void ClearSuiteStore()
{
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kStore, KEY_WOW64_32KEY);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kStore, KEY_WOW64_64KEY);
}

}  // namespace installertest

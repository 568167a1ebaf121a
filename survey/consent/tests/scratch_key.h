// A throwaway consent store below HKCU, unique per test process, removed at scope exit.
#pragma once
#include <windows.h>
#include <string>

#include "consent_store.h"

// The process id and tick count in the path keep test processes running side by side out of each
// other's values.
class ScratchConsentKey {
public:
    ScratchConsentKey()
        : path_(L"Software\\BrivaneTest\\Consent" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount())),
          store_(HKEY_CURRENT_USER, path_)
    {
        // Removes whatever an earlier run left under the same path, so a test starts without
        // values. A missing key just makes the call fail, which is ignored.
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ~ScratchConsentKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
    ScratchConsentKey(const ScratchConsentKey&) = delete;
    ScratchConsentKey& operator=(const ScratchConsentKey&) = delete;

    const survey::ConsentStore& store() const { return store_; }
    const std::wstring& path() const { return path_; }

    // Counts the values directly in the key, not those in subkeys. A key that was never created
    // also gives 0.
    DWORD ValueCount() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0;
        DWORD count = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return count;
    }

private:
    // Must stay above store_, which is constructed from it.
    std::wstring path_;
    survey::ConsentStore store_;
};

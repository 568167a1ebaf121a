// A throwaway key below HKEY_CURRENT_USER\Software\KelvorTests, deleted with everything below it.
#pragma once
#include <windows.h>
#include <string>

// The constructor creates no key. It only chooses a name and clears what may be left there; the
// tested code creates the key. Process id and tick count keep test processes running side by side
// apart.
class ScratchKey {
public:
    explicit ScratchKey(const wchar_t* tag)
        : path_(std::wstring(L"Software\\KelvorTests\\") + tag + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount()))
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
    // A copy would delete the key in its destructor while the original still uses it.
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    HKEY root() const { return HKEY_CURRENT_USER; }
    const std::wstring& path() const { return path_; }
    std::wstring sub(const std::wstring& name) const { return name.empty() ? path_ : path_ + L"\\" + name; }
    bool Exists(const std::wstring& relative) const
    {
        HKEY key = nullptr;
        // Every failure to open counts as absent, not only a missing key.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, sub(relative).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    std::wstring path_;
};

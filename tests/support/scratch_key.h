// A throwaway registry key, unique to the process and the call: emptied before use and deleted
// with its sub-keys at scope exit.
#pragma once
#include <windows.h>
#include <string>

namespace testsupport {

class ScratchKey {
public:
    // Below root\Software\BrivaneTest; tag names the test's purpose.
    explicit ScratchKey(const wchar_t* tag = L"Key", HKEY root = HKEY_CURRENT_USER);
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    HKEY root() const { return root_; }
    const std::wstring& path() const { return path_; }
    // Values directly in the key; 0 when it does not exist.
    DWORD ValueCount() const;
    // A path below the key ("" is the key itself), and whether that key exists.
    std::wstring Sub(const std::wstring& relative) const;
    bool Exists(const std::wstring& relative = L"") const;

private:
    HKEY root_;
    std::wstring path_;
};

// Values directly in root\path; 0 when the key does not exist.
DWORD CountRegistryValues(HKEY root, const std::wstring& path);

}  // namespace testsupport

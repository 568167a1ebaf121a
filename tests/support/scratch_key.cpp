/*
 * Gives a test a registry path of its own and deletes what was built there at the end. The
 * constructor chooses and clears the path but does not create the key; that is left to the test or
 * the code it exercises. The queries open the key anew on each call, so they see its current
 * state.
 */
#include "scratch_key.h"

#include <atomic>

#include "win_handles.h"

namespace testsupport {

ScratchKey::ScratchKey(const wchar_t* tag, HKEY root) : root_(root)
{
    static std::atomic<unsigned> counter{0};
    // The process id separates programs running side by side, the counter keys made within one
    // tick.
    path_ = std::wstring(L"Software\\BrivaneTest\\") + tag + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(counter.fetch_add(1));
    RegDeleteTreeW(root_, path_.c_str());
}

ScratchKey::~ScratchKey()
{
    RegDeleteTreeW(root_, path_.c_str());
}

DWORD ScratchKey::ValueCount() const
{
    return CountRegistryValues(root_, path_);
}

std::wstring ScratchKey::Sub(const std::wstring& relative) const
{
    return relative.empty() ? path_ : path_ + L"\\" + relative;
}

bool ScratchKey::Exists(const std::wstring& relative) const
{
    win::UniqueKey key;
    return RegOpenKeyExW(root_, Sub(relative).c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

DWORD CountRegistryValues(HKEY root, const std::wstring& path)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    return count;
}

}  // namespace testsupport

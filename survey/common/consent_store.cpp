// The consent store is read by every program of the survey but written only by the consent
// program; a write whose key can neither be opened nor created writes nothing.
#include "consent_store.h"

#include <utility>

#include "win_handles.h"

namespace survey {

ConsentStore::ConsentStore(HKEY root, std::wstring subKey) : root_(root), subKey_(std::move(subKey)) {}

DWORD ConsentStore::Read(const wchar_t* valueName) const
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root_, subKey_.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return 0;
    // Read back so that the last line of this method can reject values that are not REG_DWORD.
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return 0;
    // The size alone would not do: the string "1" with its terminator also fills four bytes and
    // would come back as 0x31, so the type is checked too.
    return (type == REG_DWORD && size == sizeof value) ? value : 0;
}

bool ConsentStore::Exists(const wchar_t* valueName) const
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root_, subKey_.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A stored 0 counts as present, which Read cannot tell from a missing value. The type is not
    // checked, so a short string also exists here although Read gives 0 for it.
    return RegQueryValueExW(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
           ERROR_SUCCESS;
}

bool ConsentStore::Write(const wchar_t* valueName, DWORD value) const
{
    win::UniqueKey key;
    // The && runs the create only after a failed open, so false needs both to fail.
    // RegCreateKeyExW also makes missing parent keys.
    if (RegOpenKeyExW(root_, subKey_.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS &&
        RegCreateKeyExW(root_, subKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

DWORD ReadConsentDword(const wchar_t* valueName)
{
    return ConsentStore().Read(valueName);
}

void WriteConsentDword(const wchar_t* valueName, DWORD value)
{
    // The result of Write is dropped; a caller that must know whether the value was stored has to
    // use ConsentStore itself.
    ConsentStore().Write(valueName, value);
}

bool ConsentValueExists(const wchar_t* valueName)
{
    return ConsentStore().Exists(valueName);
}

}  // namespace survey

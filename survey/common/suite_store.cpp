// The survey programs only read the suite store; the installer owns its writing.
#include "suite_store.h"

#include "win_handles.h"

namespace survey {

DWORD ReadRegistryDword(HKEY root, const wchar_t* subKey, const wchar_t* valueName, REGSAM view)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ | view, key.put()) != ERROR_SUCCESS)
        return 0;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return 0;
    if (type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

DWORD ReadSurveyDword(const wchar_t* valueName)
{
    return ReadRegistryDword(HKEY_LOCAL_MACHINE, kSuiteStoreKey, valueName, KEY_WOW64_32KEY);
}

}  // namespace survey

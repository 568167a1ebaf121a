// KV4GetPrivateProfileString: the interface code's bounded read of script INI values, through
// the INI cache of the one engine instead of the system's profile functions.
#include "launcher_ini.h"

#include <cwchar>
#include <string>

#include "debug_log.h"
#include "field_list.h"
#include "ini_cache.h"
#include "script_engine.h"

namespace {

// Empty values before the first non-empty one vanish; later ones leave two commas in a row.
std::wstring JoinValues(const ValueList& values)
{
    std::wstring joined;
    for (const std::wstring& value : values) {
        if (joined.empty())
            joined = value;
        else
            joined += L"," + value;
    }
    return joined;
}

// Copies text, cut to fit; false for an unusable size or when the text was cut.
bool CopyBounded(wchar_t* buffer, DWORD size, const std::wstring& text)
{
    if (size == 0 || size > 0x7FFFFFFF)
        return false;
    const bool fits = text.size() < size;
    const size_t count = fits ? text.size() : size - 1;
    wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
    return fits;
}

}  // namespace

int KV4GetPrivateProfileString(const wchar_t* section, const wchar_t* key, wchar_t* buffer, DWORD size,
                               const wchar_t* file)
{
    if (section == nullptr || key == nullptr || file == nullptr || buffer == nullptr) {
        KVDebugLog(L"KV4GetPrivateProfileString: invalid parameter.");
        return 0;
    }
    ValueList values;
    if (CScriptEngine* engine = GetScriptEngine())
        engine->IniCache().GetValues(file, section, key, values);
    if (!CopyBounded(buffer, size, JoinValues(values)))
        return -1;
    if (buffer[0] != L'\0')
        TrimBlanks(buffer, size);
    return static_cast<int>(wcslen(buffer));
}

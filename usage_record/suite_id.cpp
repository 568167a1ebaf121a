#include "suite_id.h"
#include "text_convert.h"

#include <windows.h>

#include "win_handles.h"
#include "xml_escape.h"

namespace {

constexpr wchar_t kSuiteKey[] = L"Software\\Brivane\\ZORVIK";
constexpr size_t kGuidBytes = 1024;
constexpr size_t kElementChars = 512;
constexpr size_t kElementBytes = 1024;
constexpr char kEmptyElement[] = "<ID></ID>";

std::wstring ReadSuiteGuid()
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return {};
    wchar_t value[kGuidBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD size = kGuidBytes;
    if (RegQueryValueExW(key.get(), L"guid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    value[size / sizeof(wchar_t)] = L'\0';
    return value;
}

}  // namespace

// An identifier too long for the element's bounds gives an empty element rather than a cut
// one: a cut element would end the record's XML in the middle of a tag or an entity.
std::string SuiteIdElement()
{
    std::wstring element = L"<ID>" + EscapeXml(ReadSuiteGuid()) + L"</ID>";
    if (element.size() > kElementChars)
        return kEmptyElement;
    std::string utf8 = textconv::ToUtf8(element);
    if (utf8.empty() || utf8.size() > kElementBytes - 1)
        return kEmptyElement;
    return utf8;
}

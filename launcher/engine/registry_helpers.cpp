// Registry store operations: every key is opened and closed within the call. Failures are
// reported to the caller, which decides whether they matter (LET ignores them).
#include "registry_helpers.h"

#include <vector>

#include "newer_api.h"
#include "win_handles.h"

namespace {

// Reads, writes and deletes values and keys under HKEY_LOCAL_MACHINE and turns stored values into
// script text. Reads by path and deletes go through OpenKey, so a missing key is a failure, while
// the writers go through SetValue and CreateKey, which make the missing part of the path. Both key
// helpers return an empty handle on failure, which their callers turn into false or empty text.
// QueryValueText works on a key its caller opened and leaves it open.
constexpr DWORD kReadBufferBytes = 2048;
constexpr size_t kListLimit = 1023;
constexpr size_t kKeyPathLimit = 259;

// Default adds no flag, so a 32-bit process on 64-bit Windows gets the redirected view.
REGSAM WithView(RegView view, REGSAM access)
{
    return view == RegView::Wow64_64 ? (access | KEY_WOW64_64KEY) : access;
}

bool PathFits(const std::wstring& keyPath)
{
    // An empty path is refused because the registry calls would then act on HKEY_LOCAL_MACHINE
    // itself; 259 characters pass, 260 do not.
    return !keyPath.empty() && keyPath.size() <= kKeyPathLimit;
}

win::UniqueKey OpenKey(RegView view, const std::wstring& keyPath, REGSAM access)
{
    win::UniqueKey key;
    if (!PathFits(keyPath))
        return key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, WithView(view, access), key.put()) != ERROR_SUCCESS)
        key.reset();
    return key;
}

win::UniqueKey CreateKey(RegView view, const std::wstring& keyPath)
{
    win::UniqueKey key;
    if (!PathFits(keyPath))
        return key;
    // Opens an existing key or creates it with its missing parents; a new key stays even if
    // setting the value then fails.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        WithView(view, KEY_WRITE), nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}

bool SetValue(RegView view, const std::wstring& keyPath, const std::wstring& valueName, DWORD type,
              const void* data, DWORD bytes)
{
    win::UniqueKey key = CreateKey(view, keyPath);
    if (!key)
        return false;
    return RegSetValueExW(key.get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data), bytes) ==
           ERROR_SUCCESS;
}

std::wstring MultiSzToText(const wchar_t* data, size_t chars)
{
    // Cutting the trailing nulls first keeps them from becoming separators: A\0B\0\0 shrinks from
    // 5 characters to 3 and gives A|B.
    while (chars > 0 && data[chars - 1] == L'\0')
        --chars;  // the terminators
    std::wstring text(data, chars);
    for (wchar_t& c : text)
        if (c == L'\0')
            c = L'|';
    return text;
}

}  // namespace

namespace reg {

RegView ViewFromPart(const std::wstring& part)
{
    return part == L"x64" ? RegView::Wow64_64 : RegView::Default;
}

bool ValueExists(RegView view, const std::wstring& keyPath, const std::wstring& valueName)
{
    win::UniqueKey key = OpenKey(view, keyPath, KEY_READ);
    if (!key)
        return false;
    BYTE probe[8];
    DWORD bytes = sizeof probe;
    // Only existence matters, so ERROR_MORE_DATA for a value larger than the 8-byte probe counts
    // as found.
    const LONG status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, probe, &bytes);
    return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

std::wstring QueryValueText(HKEY key, const std::wstring& valueName)
{
    // The one character beyond the 2048 bytes offered stays zero, so a REG_SZ stored without a
    // terminator still ends inside the buffer. Longer data fails the query and gives empty text.
    std::vector<wchar_t> buffer(kReadBufferBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = kReadBufferBytes;
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &bytes) != ERROR_SUCCESS)
        return std::wstring();
    const size_t chars = bytes / sizeof(wchar_t);
    switch (type) {
    case REG_SZ:
        return std::wstring(buffer.data());
    case REG_MULTI_SZ:
        return MultiSzToText(buffer.data(), chars);
    case REG_DWORD: {
        if (bytes < sizeof(DWORD))
            return std::wstring();
        DWORD value = 0;
        memcpy(&value, buffer.data(), sizeof value);
        // The cast makes the text signed: 0xFFFFFFFF reads as -1.
        return std::to_wstring(static_cast<int>(value));
    }
    default:
        return std::wstring();
    }
}

std::wstring ReadValueText(RegView view, const std::wstring& keyPath, const std::wstring& valueName)
{
    // An empty name is refused here, so a key's default value cannot be read, although ValueExists
    // passes an empty name on.
    if (keyPath.empty() || valueName.empty())
        return std::wstring();
    win::UniqueKey key = OpenKey(view, keyPath, KEY_READ);
    if (!key)
        return std::wstring();
    return QueryValueText(key.get(), valueName);
}

bool WriteText(RegView view, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text)
{
    return SetValue(view, keyPath, valueName, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool WriteList(RegView view, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text)
{
    if (text.size() > kListLimit)
        return false;  // a cut list would store entries the script never wrote
    std::wstring data = text;
    for (wchar_t& c : data)
        if (c == L'|')
            c = L'\0';
    // One null ends the last entry and one ends the list: A|B is stored as 5 characters, 10 bytes.
    data.push_back(L'\0');
    data.push_back(L'\0');
    return SetValue(view, keyPath, valueName, REG_MULTI_SZ, data.data(),
                    static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

bool WriteDword(RegView view, const std::wstring& keyPath, const std::wstring& valueName, DWORD value)
{
    return SetValue(view, keyPath, valueName, REG_DWORD, &value, sizeof value);
}

bool WriteQword(RegView view, const std::wstring& keyPath, const std::wstring& valueName, unsigned long long value)
{
    // QueryValueText has no REG_QWORD case, so reading this value back as text gives an empty
    // string.
    return SetValue(view, keyPath, valueName, REG_QWORD, &value, sizeof value);
}

bool DeleteValue(RegView view, const std::wstring& keyPath, const std::wstring& valueName)
{
    if (keyPath.empty() || valueName.empty())
        return false;
    win::UniqueKey key = OpenKey(view, keyPath, KEY_WRITE);
    if (!key)
        return false;
    return RegDeleteValueW(key.get(), valueName.c_str()) == ERROR_SUCCESS;
}

bool DeleteKey(RegView view, const std::wstring& keyPath)
{
    if (keyPath.empty())
        return false;
    std::wstring path = keyPath;
    if (path.back() == L'\\')
        path.pop_back();
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos)
        return false;
    win::UniqueKey parent = OpenKey(view, path.substr(0, slash), KEY_WRITE);
    if (!parent)
        return false;
    const std::wstring child = path.substr(slash + 1);
    // RegDeleteKeyW takes no view flag, so the 64-bit view needs the Ex form.
    if (view == RegView::Wow64_64)
        return newer::RegDeleteKeyExW(parent.get(), child.c_str(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
    return RegDeleteKeyW(parent.get(), child.c_str()) == ERROR_SUCCESS;
}

}  // namespace reg

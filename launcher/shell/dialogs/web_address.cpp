/*
 * Decides whether a string is an http or https address with a host. It checks the scheme without
 * regard to case, refuses blanks, control characters and quotes anywhere, then cuts out the host
 * part and tests its characters.
 */
#include "web_address.h"
#include <cwchar>

namespace shell {
namespace {

bool HasPrefix(const std::wstring& text, const wchar_t* prefix)
{
    const size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

bool IsHostChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'.' || c == L'[' || c == L']' || c == L':' || c >= 0x80;
}

}  // namespace

bool IsWebAddress(const std::wstring& address)
{
    size_t start;
    if (HasPrefix(address, L"http://"))
        start = 7;
    else if (HasPrefix(address, L"https://"))
        start = 8;
    else
        return false;
    for (wchar_t c : address)
        if (c <= L' ' || c == L'"' || c == 0x7F)
            return false;
    size_t end = address.find_first_of(L"/?#", start);
    std::wstring authority = address.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (authority.find(L'@') != std::wstring::npos)
        authority = authority.substr(authority.rfind(L'@') + 1);
    if (authority.empty() || authority[0] == L':')
        return false;
    for (wchar_t c : authority)
        if (!IsHostChar(c))
            return false;
    return true;
}

}  // namespace shell

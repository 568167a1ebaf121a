/*
 * Gathers the small text helpers of the library: conversion to UTF-8, comparison without case, hex
 * in both directions, wiping of buffers and copies on the C heap. The functions keep no state
 * between calls. Conversions that can fail return false, and their output is then not to be used,
 * as it may hold a partial result.
 */
#include "text.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "text_convert.h"

namespace tess {

bool toUtf8(const std::wstring& text, std::string& out)
{
    return textconv::ToUtf8(text, out, true);
}

// Stops at the first pair that cannot be converted, with the pairs before it already in out. Order
// and duplicate keys are kept.
bool toUtf8(const PairList& pairs, KeyValueList& out)
{
    out.clear();
    for (const auto& pair : pairs) {
        std::string key, value;
        if (!toUtf8(pair.first, key) || !toUtf8(pair.second, value))
            return false;
        out.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// Compares with case and returns the first match, or null if there is none. The pointer refers
// into the list and is valid only as long as the list is neither changed nor destroyed.
const std::string* findKey(const KeyValueList& list, const std::string& key)
{
    for (const auto& pair : list) {
        if (pair.first == key)
            return &pair.second;
    }
    return nullptr;
}

std::wstring upperCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::wstring lowerCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Works on the C strings, so characters after an embedded null are not compared.
bool equalsNoCase(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

std::string toHex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High half first: the byte 0xAF gives "af".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

// Accepts both cases: "1F" gives 1 * 16 + 15 = 31. An odd length fails with out empty, a bad digit
// fails with the earlier bytes still in out, and an empty text succeeds with no bytes.
bool fromHex(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// An empty text passes, so a caller that needs digits has to check the length itself.
bool isLowerHex(const std::string& text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

void wipe(void* data, size_t size)
{
    // SecureZeroMemory is used because the compiler may drop an ordinary memset on memory that is
    // not read again.
    if (data && size)
        SecureZeroMemory(data, size);
}

void wipe(std::string& text)
{
    // The overwrite must come before clear, which sets the length to 0 and would leave nothing to
    // wipe.
    wipe(&text[0], text.size());
    text.clear();
}

void wipe(std::wstring& text)
{
    // The size is in bytes, so the character count is multiplied by the size of wchar_t.
    wipe(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

void wipe(std::vector<uint8_t>& bytes)
{
    wipe(bytes.data(), bytes.size());
    bytes.clear();
}

// The caller owns the copy and must release it with free, not delete. Null means that the
// allocation failed; an empty text still gives a valid one-character copy.
wchar_t* heapCopy(const std::wstring& text)
{
    auto* copy = static_cast<wchar_t*>(malloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return nullptr;
    wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace tess

// String and number helpers. SubString and CopySubString hand out program-wide buffers that the
// interface thread copies at once.
#include "string_helpers.h"

#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

#include "debug_log.h"

namespace {

// Holds 1024 characters and their NUL. A failed SubString call leaves the previous result in it.
wchar_t g_subString[1025];
wchar_t g_copySubString[1024];

// The part of text that [start, start + count) covers, clipped to the text.
bool ClipRange(const wchar_t* text, int start, int count, size_t& from, size_t& chars)
{
    // Negative values are refused before the casts below, which would turn them into huge unsigned
    // numbers.
    if (text == nullptr || start < 0 || count < 0)
        return false;
    const size_t length = wcslen(text);
    // A start past the end is no error; it gives an empty part. For "abcdef", start 4 and count 10
    // give from 4 and chars 2, while start 9 gives from 6 and chars 0.
    from = static_cast<size_t>(start) < length ? static_cast<size_t>(start) : length;
    // Comparing the remaining length with count avoids adding start and count, a sum that could
    // overflow an int.
    chars = length - from < static_cast<size_t>(count) ? length - from : static_cast<size_t>(count);
    return true;
}

}  // namespace

int FindSubString(const wchar_t* text, const wchar_t* pattern)
{
    // An empty pattern is refused here because wcsstr would report it as found at index 0.
    if (text == nullptr || pattern == nullptr || *pattern == L'\0')
        return -1;
    const wchar_t* found = wcsstr(text, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

int FindSubStringNoCase(const wchar_t* text, const wchar_t* pattern)
{
    if (text == nullptr || pattern == nullptr || *pattern == L'\0')
        return -1;
    const size_t length = wcslen(text);
    const size_t patternLength = wcslen(pattern);
    // Kept as a sum: with a pattern longer than the text, length - patternLength would wrap around
    // and the loop would read past the end.
    for (size_t i = 0; i + patternLength <= length; ++i) {
        if (_wcsnicmp(text + i, pattern, patternLength) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const wchar_t* SubString(const wchar_t* text, int start, int count)
{
    std::wstring work;
    try {
        // Working on a private copy lets text point into g_subString itself. A missing text counts
        // as empty, so start 0 then gives an empty result, not NULL.
        work = text ? text : L"";
    } catch (const std::bad_alloc&) {
        KVDebugLog(L"SubString Error:%ls", text);
        return nullptr;
    }
    size_t from = 0;
    size_t chars = 0;
    if (!ClipRange(work.c_str(), start, count, from, chars) || chars >= _countof(g_subString)) {
        KVDebugLog(L"SubString Error%ls", work.c_str());
        return nullptr;
    }
    wmemcpy(g_subString, work.c_str() + from, chars);
    g_subString[chars] = L'\0';
    return g_subString;
}

const wchar_t* CopySubString(const wchar_t* text, int start, int count)
{
    size_t from = 0;
    size_t chars = 0;
    // Emptied first, so a refused range returns an empty text, not NULL or the previous result.
    g_copySubString[0] = L'\0';
    if (!ClipRange(text, start, count, from, chars))
        return g_copySubString;
    if (chars >= _countof(g_copySubString))
        chars = _countof(g_copySubString) - 1;
    wmemcpy(g_copySubString, text + from, chars);
    g_copySubString[chars] = L'\0';
    return g_copySubString;
}

int CompareNoCase(const wchar_t* a, const wchar_t* b)
{
    return _wcsicmp(a ? a : L"", b ? b : L"");
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str());
}

std::wstring IntToString(int number)
{
    wchar_t buffer[32];
    // _snwprintf writes no NUL when the output fills the space it is given, hence the reserved
    // last element and the explicit NUL below.
    _snwprintf(buffer, _countof(buffer) - 1, L"%d", number);
    buffer[_countof(buffer) - 1] = L'\0';
    return buffer;
}

std::wstring ToUpperString(const std::wstring& text)
{
    std::wstring upper = text;
    if (!upper.empty())
        CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    return upper;
}

int ParseDottedVersion(const wchar_t* text, DWORD out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0;
    if (text == nullptr)
        return 0;
    int index = 0;
    bool any = false;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        // Blanks are skipped wherever they stand, even between digits: "10, 0, 19041.5" gives 10,
        // 0, 19041, 5 and returns 4.
        if (*p == L' ' || *p == L'\t')
            continue;
        if (*p >= L'0' && *p <= L'9') {
            out[index] = out[index] * 10 + static_cast<DWORD>(*p - L'0');
            any = true;
            continue;
        }
        // Another character or a fourth separator ends the parse and keeps what was read, so "1.2
        // beta" returns 2. The check on index also keeps the writes inside out.
        if ((*p != L'.' && *p != L',') || index == 3)
            break;
        ++index;
    }
    return any ? index + 1 : 0;
}

bool GetFileVersionString(const wchar_t* file, DWORD out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0;
    if (file == nullptr)
        return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(file, 0, size, data.data()))
        return false;
    const WORD* translation = nullptr;
    UINT translationSize = 0;
    // The returned pointers lead into data, which must therefore outlive them. Only the first pair
    // of WORDs, language and code page, is used.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(const_cast<WORD**>(&translation)), &translationSize) ||
        translationSize < 2 * sizeof(WORD))
        return false;
    wchar_t query[64];
    // The pair 0x0409, 0x04B0 gives the block name "040904b0".
    _snwprintf(query, _countof(query) - 1, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0],
               translation[1]);
    query[_countof(query) - 1] = L'\0';
    const wchar_t* version = nullptr;
    UINT versionLength = 0;
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(const_cast<wchar_t**>(&version)),
                        &versionLength) || version == nullptr)
        return false;
    // Bounding by versionLength keeps the parser inside the resource even when the value has no
    // NUL.
    const std::wstring bounded(version, wcsnlen(version, versionLength));
    return ParseDottedVersion(bounded.c_str(), out) > 0;
}

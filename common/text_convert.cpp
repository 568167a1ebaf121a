// One pair of sizing and converting calls per direction; an empty input converts to an empty
// output without asking the system (which would report failure for a length of 0).
#include "text_convert.h"

#include <windows.h>

namespace textconv {
namespace {

// The first call, without a buffer, returns the size; the second fills a string of exactly that
// size. The input length is passed, so embedded NULs are converted and no terminator is counted.
// The two null arguments at the end are required for CP_UTF8.
bool Narrow(UINT codePage, DWORD flags, std::wstring_view wide, std::string& out)
{
    out.clear();
    if (wide.empty())
        return true;
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    // A count that differs from the measured one is treated as a failure, so the caller gets the
    // whole text or an empty string.
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, &out[0], size, nullptr, nullptr) != size) {
        out.clear();
        return false;
    }
    return true;
}

// The reverse of Narrow, sized in wide characters. With MB_ERR_INVALID_CHARS the sizing call
// already fails on invalid input, before out has grown.
bool Widen(UINT codePage, DWORD flags, std::string_view narrow, std::wstring& out)
{
    out.clear();
    if (narrow.empty())
        return true;
    const int length = static_cast<int>(narrow.size());
    const int size = MultiByteToWideChar(codePage, flags, narrow.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    if (MultiByteToWideChar(codePage, flags, narrow.data(), length, &out[0], size) != size) {
        out.clear();
        return false;
    }
    return true;
}

// UTF-16 that no UTF-8 text can carry. Checked here rather than with WC_ERR_INVALID_CHARS, a
// flag that Windows XP refuses.
bool HasLoneSurrogate(std::wstring_view wide)
{
    for (size_t i = 0; i < wide.size(); ++i) {
        const wchar_t unit = wide[i];
        // A high half followed by a low half is stepped over as one: D83D DE00 passes. Without the
        // extra step DE00 would be looked at alone and reported, as it is when it comes first or
        // when D83D ends the text.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return true;
    }
    return false;
}

}  // namespace

bool ToUtf8(std::wstring_view wide, std::string& out, bool strict)
{
    // Narrow would replace a lone surrogate without reporting it, so strict mode has to look
    // before converting.
    if (strict && HasLoneSurrogate(wide)) {
        out.clear();
        return false;
    }
    return Narrow(CP_UTF8, 0, wide, out);
}

bool FromUtf8(std::string_view utf8, std::wstring& out, bool strict)
{
    return Widen(CP_UTF8, strict ? MB_ERR_INVALID_CHARS : 0, utf8, out);
}

bool ToAnsi(std::wstring_view wide, std::string& out)
{
    return Narrow(CP_ACP, 0, wide, out);
}

bool FromAnsi(std::string_view ansi, std::wstring& out, bool strict)
{
    return Widen(CP_ACP, strict ? MB_ERR_INVALID_CHARS : 0, ansi, out);
}

// An empty result stands for empty input as well as for failure; callers that must tell them apart
// use the form returning bool.
std::string ToUtf8(std::wstring_view wide)
{
    std::string out;
    ToUtf8(wide, out);
    return out;
}

std::wstring FromUtf8(std::string_view utf8)
{
    std::wstring out;
    FromUtf8(utf8, out);
    return out;
}

std::string ToAnsi(std::wstring_view wide)
{
    std::string out;
    ToAnsi(wide, out);
    return out;
}

std::wstring FromAnsi(std::string_view ansi)
{
    std::wstring out;
    FromAnsi(ansi, out);
    return out;
}

std::wstring QuoteArgument(std::wstring_view argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The pending backslashes are written once the next character is known. One backslash
        // before a quote becomes 1 * 2 + 1 = 3 and then the quote; before a letter it stays one.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace textconv

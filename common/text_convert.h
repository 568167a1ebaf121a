// Text conversion between wide strings and UTF-8 or the ANSI code page.
#pragma once
#include <string>
#include <string_view>

namespace textconv {

// strict: invalid input fails the conversion (false, out emptied) instead of being replaced.
bool ToUtf8(std::wstring_view wide, std::string& out, bool strict = false);
bool FromUtf8(std::string_view utf8, std::wstring& out, bool strict = false);
bool ToAnsi(std::wstring_view wide, std::string& out);
bool FromAnsi(std::string_view ansi, std::wstring& out, bool strict = false);

// The same, empty on failure.
std::string ToUtf8(std::wstring_view wide);
std::wstring FromUtf8(std::string_view utf8);
std::string ToAnsi(std::wstring_view wide);
std::wstring FromAnsi(std::string_view ansi);

// One argument quoted so that the Windows command-line splitter gives it back unchanged
// (backslashes before a quote doubled, the quote escaped).
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace textconv

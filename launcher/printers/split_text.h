// Splitting a text at every occurrence of one character, empty parts kept.
#pragma once
#include <string>
#include <vector>

// "a.b." at '.' gives "a", "b" and "".
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator);

// One control's section of the screen file being built, read through the host's INI cache: the
// forms its values take (texts, expanded texts, numbers, colours, pairs, lists).
#pragma once
#include <windows.h>
#include <string>

namespace controls {

class SectionKeys {
public:
    SectionKeys(std::wstring screenFile, std::wstring section);

    // The value as written, at most size - 1 characters; empty when the key is missing.
    std::wstring Text(const wchar_t* key, size_t size = 2048) const;
    // The value expanded through the script's variables.
    std::wstring Expanded(const wchar_t* key) const;
    // fallback when the key is missing.
    int Number(const wchar_t* key, int fallback) const;
    COLORREF Colour(const wchar_t* key, COLORREF fallback) const;
    // "x, y": two numbers, 0 where one is missing.
    POINT Pair(const wchar_t* key) const;

private:
    std::wstring file_;
    std::wstring section_;
};

// A number of a screen value: the coordinate syntax with extent 1, so a plain number is taken as
// it is.
int ParseNumber(const std::wstring& text);
// The n-th comma field (1-based) of a screen value, at most size - 1 characters.
std::wstring ListField(const std::wstring& text, int n, size_t size);
// The text cut to size - 1 characters, as a buffer of size characters would hold it.
std::wstring Bounded(const std::wstring& text, size_t size);
// Expanded, quotes turned into blanks and the fields trimmed and rejoined with "," (the lists of
// the list view, STEPITEM and DEFAULT).
std::wstring ExpandListValue(const std::wstring& text);

}  // namespace controls

// The tokenizer of the launcher's INI format: lines into keys and value lists.
#pragma once
#include <functional>
#include <string>
#include <vector>

using ValueList = std::vector<std::wstring>;

// One line of a section: its key and its values (possibly none).
struct IniLine {
    std::wstring key;
    ValueList values;
};

// Appends the tokens of text to out and returns how many were appended.
// separator 0 means none: the text is one token (up to a comment).
int SplitValueList(const wchar_t* text, ValueList& out, wchar_t separator);
int SplitValueList(const std::wstring& text, ValueList& out, wchar_t separator);

// Splits an INI line at its first "=": key, and the comma-separated values (replacing both outs).
void SplitKeyValue(const wchar_t* line, ValueList& values, std::wstring& key);

// The value expansion that a caller brings (the engine's); an empty one leaves texts as they are.
using TextExpansion = std::function<std::wstring(const std::wstring&)>;

// SplitValueList, then every token expanded and appended to out; returns the number of tokens.
int SplitAndExpand(const TextExpansion& expand, const std::wstring& text, ValueList& out, wchar_t separator);

// Copies the key of a line and its values, each expanded once; returns the number of values.
int ReadActionLine(const TextExpansion& expand, std::wstring& key, ValueList& arguments, const IniLine& line);

// True when the key, after leading blanks and tabs, is empty or begins with ";".
bool IsBlankKey(const IniLine& line);
bool IsBlankKey(const std::wstring& key);

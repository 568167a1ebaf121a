// Field lists: comma-separated fields as the screen files and variables write them.
#pragma once
#include <cstddef>

// The n-th field (1-based) into buffer (size in characters). Empties the buffer first; it stays
// empty when the list has fewer fields. An empty or null text leaves the buffer untouched.
// True when the field exists.
bool GetListField(const wchar_t* text, int n, wchar_t* buffer, size_t size);

// Commas outside double quotes plus one; 0 for an empty list.
int GetListFieldCount(const wchar_t* text);

// Double quotes become blanks, then the list is rebuilt from its trimmed fields joined by ",".
void NormalizeList(wchar_t* buffer, size_t size);

// Trims blanks, tabs and NULs at both ends of the NUL-terminated text in buffer, in place.
void TrimBlanks(wchar_t* buffer, size_t size);

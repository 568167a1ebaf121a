// Small string and number helpers shared by the whole launcher.
#pragma once
#include <windows.h>
#include <string>

// Index of the first occurrence of pattern in text; -1 when absent, empty or missing.
int FindSubString(const wchar_t* text, const wchar_t* pattern);
int FindSubStringNoCase(const wchar_t* text, const wchar_t* pattern);

// At most count characters of text from start, in a program-wide 1025-character buffer that the
// next call overwrites. NULL (and a log line) when they do not fit.
const wchar_t* SubString(const wchar_t* text, int start, int count);
// The same in a program-wide 1024-character buffer; a longer result is cut to fit.
const wchar_t* CopySubString(const wchar_t* text, int start, int count);

// The run time's case-insensitive compare (<0, 0, >0). Missing texts count as empty.
int CompareNoCase(const wchar_t* a, const wchar_t* b);
int CompareNoCase(const std::wstring& a, const std::wstring& b);

std::wstring IntToString(int number);
// Upper-cased copy, as the system upper-cases a wide buffer.
std::wstring ToUpperString(const std::wstring& text);

// Up to four decimal numbers separated by "." or ","; out is zeroed first. Returns how many were read.
int ParseDottedVersion(const wchar_t* text, DWORD out[4]);
// The FileVersion text of the file's first translation, parsed; false when unreadable.
bool GetFileVersionString(const wchar_t* file, DWORD out[4]);

// CountedString: the global-heap string record of the XML and download code, and its list.
#pragma once
#include <windows.h>

struct CountedString {
    DWORD length;     // wide characters including the terminating NUL
    wchar_t* buffer;  // zero-filled global-heap block of length characters
};

struct CountedStringNode {
    CountedString* text;
    CountedStringNode* next;
};

struct CountedStringList {
    CountedStringNode* first;
    DWORD count;
};

constexpr DWORD kCountedStringMissing = 0x80000300;  // list, record or buffer missing
constexpr DWORD kCountedStringNoMemory = 0x80000000;

// A new record for a non-empty text; NULL for a null or empty text or when memory runs out.
CountedString* CreateCountedString(const wchar_t* text);
// The same for the first length characters of text (a NUL among them ends the text).
CountedString* CreateCountedString(const wchar_t* text, DWORD length);
void FreeCountedString(CountedString* record);

// 1 when both exist and are equal code unit by code unit, else 0.
int EqualCountedString(const CountedString* a, const CountedString* b);
int EqualCountedString(const CountedString* a, const wchar_t* b);
// Unsigned conversion in base 0; 0 when the text is missing, 1 otherwise.
int CountedStringToUInt(const CountedString* text, DWORD* number);

CountedStringNode* FindListTail(const CountedStringList* list);
// Appends a new node holding the record (which the list then owns): 0, or an error code above.
DWORD AppendCountedString(CountedString* record, CountedStringList* list);
// CreateCountedString, then appended; the record is freed when it cannot be appended.
DWORD AppendListText(const wchar_t* text, CountedStringList* list);
// Frees every node and record of the list and empties its head.
void FreeCountedStringList(CountedStringList* list);

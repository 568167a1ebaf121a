// CountedString records live on the global heap because the XML and download code hand them
// between threads and free them with the records that hold them.
#include "counted_string.h"

#include <cwchar>
#include <cwctype>

namespace {

template <typename T>
T* AllocZeroed(SIZE_T bytes)
{
    // GPTR gives fixed, zero-filled memory, so the handle is itself the pointer and new records
    // start with null links.
    return static_cast<T*>(GlobalAlloc(GPTR, bytes));
}

}  // namespace

CountedString* CreateCountedString(const wchar_t* text, DWORD length)
{
    // The bound keeps the byte count computed below under 0x7FFFFFFF.
    if (text == nullptr || length == 0 || length >= 0x7FFFFFFF / sizeof(wchar_t))
        return nullptr;
    // Reads no further than length, so text needs no terminator within it. A NUL ends it early:
    // "ab\0cd" with length 5 gives 2.
    const DWORD chars = static_cast<DWORD>(wcsnlen(text, length));
    if (chars == 0)
        return nullptr;
    CountedString* record = AllocZeroed<CountedString>(sizeof(CountedString));
    if (record == nullptr)
        return nullptr;
    record->buffer = AllocZeroed<wchar_t>((chars + 1) * sizeof(wchar_t));
    if (record->buffer == nullptr) {
        GlobalFree(record);
        return nullptr;
    }
    wmemcpy(record->buffer, text, chars);
    // The terminator comes from the zero fill and is counted: "abc" has length 4.
    record->length = chars + 1;
    return record;
}

CountedString* CreateCountedString(const wchar_t* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t chars = wcslen(text);
    // Checked before the cast, which would cut off the upper half of a 64-bit size.
    if (chars >= 0x7FFFFFFF / sizeof(wchar_t))
        return nullptr;
    return CreateCountedString(text, static_cast<DWORD>(chars));
}

void FreeCountedString(CountedString* record)
{
    if (record == nullptr)
        return;
    if (record->buffer != nullptr)
        GlobalFree(record->buffer);
    GlobalFree(record);
}

int EqualCountedString(const CountedString* a, const wchar_t* b)
{
    if (a == nullptr || a->buffer == nullptr || b == nullptr)
        return 0;
    return wcscmp(a->buffer, b) == 0 ? 1 : 0;
}

int EqualCountedString(const CountedString* a, const CountedString* b)
{
    if (b == nullptr)
        return 0;
    // A missing buffer in b gives 0 in the other overload, so two missing texts are not equal.
    return EqualCountedString(a, b->buffer);
}

// Base 0 goes by the prefix: "0x1F" gives 31, "010" gives 8 and "10" gives 10. A text without a
// number stores 0 and still returns 1.
int CountedStringToUInt(const CountedString* text, DWORD* number)
{
    if (text == nullptr || text->buffer == nullptr || number == nullptr)
        return 0;
    *number = wcstoul(text->buffer, nullptr, 0);
    return 1;
}

// Null means an empty list here, which tells AppendCountedString to set first. The walk starts at
// the head, so each append takes longer as the list grows.
CountedStringNode* FindListTail(const CountedStringList* list)
{
    if (list == nullptr)
        return nullptr;
    CountedStringNode* node = list->first;
    while (node != nullptr && node->next != nullptr)
        node = node->next;
    return node;
}

// On an error the list is unchanged and the record still belongs to the caller.
DWORD AppendCountedString(CountedString* record, CountedStringList* list)
{
    if (list == nullptr || record == nullptr || record->buffer == nullptr)
        return kCountedStringMissing;
    CountedStringNode* node = AllocZeroed<CountedStringNode>(sizeof(CountedStringNode));
    if (node == nullptr)
        return kCountedStringNoMemory;
    node->text = record;
    CountedStringNode* tail = FindListTail(list);
    if (tail != nullptr)
        tail->next = node;
    else
        list->first = node;
    ++list->count;
    return 0;
}

DWORD AppendListText(const wchar_t* text, CountedStringList* list)
{
    // A null or empty text gives no record, which the append reports as kCountedStringMissing.
    CountedString* record = CreateCountedString(text);
    const DWORD result = AppendCountedString(record, list);
    if (result != 0)
        FreeCountedString(record);
    return result;
}

void FreeCountedStringList(CountedStringList* list)
{
    if (list == nullptr)
        return;
    CountedStringNode* node = list->first;
    while (node != nullptr) {
        // Read before the node that holds it is freed.
        CountedStringNode* next = node->next;
        FreeCountedString(node->text);
        GlobalFree(node);
        node = next;
    }
    // The list structure itself stays with the caller and can be filled again.
    list->first = nullptr;
    list->count = 0;
}

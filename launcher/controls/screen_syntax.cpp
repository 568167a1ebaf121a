// Coordinates ("10", "10R", "10B", "50%"), colours ("r, g, b" or "RRGGBB") and CLASS names.
#include "screen_syntax.h"
#include "debug_log.h"
#include <cwchar>
#include <cwctype>
#include <vector>

namespace controls {
namespace {

// Turns the text values of screen files into pixels, colours, kind codes and list positions. The
// parsers take raw text and answer bad or null input with a fixed value (0, black or kKindNone),
// so callers have no error path to handle. Coordinates are trimmed and then read digit by digit;
// lists and comma colours are split first and each field trimmed afterwards. Nothing is kept
// between calls.
int LeadingNumber(const wchar_t* text)
{
    int value = 0;
    for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
        // Stopping above 100000000 keeps the next product inside an int: the largest possible
        // result is 1000000009, and further digits are dropped.
        if (value > 100000000)
            break;
        value = value * 10 + (*p - L'0');
    }
    return value;
}

struct KindName {
    const wchar_t* name;
    int kind;
};

const KindName kKindNames[] = {
    {L"KELVOR_TEXT", kKindText},           {L"KELVOR_BUTTON", kKindButton},
    {L"KELVOR_BITMAP", kKindBitmap},       {L"KELVOR_RADIOBUTTON", kKindRadio},
    {L"KELVOR_CHECKBOX", kKindCheckBox},   {L"KELVOR_FRAME", kKindFrame},
    {L"KELVOR_ICON", kKindIcon},           {L"KELVOR_ANIMETION", kKindAnimation},
    {L"KELVOR_PROGRESS", kKindProgress},   {L"KELVOR_BGCOLOR", kKindBgColor},
    {L"KELVOR_LISTBOX", kKindListBox},     {L"KELVOR_STANDARDBUTTON", kKindStdButton},
    {L"KELVOR_RICHTEXT", kKindRichText},   {L"KELVOR_STANDARDEDITBOX", kKindEditBox},
    {L"KELVOR_LISTVIEW", kKindListView},
};

// Gives at least one field: empty text yields a single empty one, and "a,,b" yields three with the
// middle one empty.
std::vector<std::wstring> SplitCommas(const std::wstring& text)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        fields.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos)
            return fields;
        start = comma + 1;
    }
}

}  // namespace

std::wstring TrimBlanks(const std::wstring& text)
{
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// The letters R and B count from the far edge; a percentage is taken of the last pixel
// index in floating point so that 50% of 790 gives 394 rather than an integer-rounded value.
int ParseCoordinate(int extent, const wchar_t* text)
{
    if (!text)
        return 0;
    wchar_t copy[128];
    if (wcslen(text) >= _countof(copy))
        return 0;
    wcscpy(copy, text);
    std::wstring trimmed = TrimBlanks(copy);
    const wchar_t* digits = trimmed.c_str();
    // With an extent of 790, "10R" gives 790 - 10 - 1 = 779 and "0R" the last pixel, 789. Only
    // capitals count, wherever they stand in the text.
    if (wcschr(copy, L'R') || wcschr(copy, L'B'))
        return extent - LeadingNumber(digits) - 1;
    if (wcschr(copy, L'%')) {
        double fraction = LeadingNumber(digits) / 100.0;
        return static_cast<int>(fraction * (extent - 1));
    }
    return LeadingNumber(digits);
}

COLORREF ParseColorCode(const wchar_t* text, size_t size)
{
    if (!text)
        return 0;
    // Reads no further than size characters, so the text may fill its buffer without a terminator.
    std::wstring value(text, wcsnlen(text, size));
    if (value.find(L',') == std::wstring::npos)
        return [&] {
            // "FF8000" becomes red 255, green 128, blue 0; RGB then stores red in the lowest byte,
            // the reverse of the written order.
            unsigned long rgb = wcstoul(value.c_str(), nullptr, 16);
            return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }();
    std::vector<std::wstring> fields = SplitCommas(value);
    if (fields.size() != 3) {
        KVDebugLog(L"Color code error %ls", value.c_str());
        return 0;
    }
    int parts[3];
    // Only the low byte is kept, so 256 becomes 0 and -1 becomes 255.
    for (int i = 0; i < 3; ++i)
        parts[i] = static_cast<int>(wcstol(TrimBlanks(fields[i]).c_str(), nullptr, 10)) & 0xFF;
    return RGB(parts[0], parts[1], parts[2]);
}

int GetDispCtrlKind(const wchar_t* text)
{
    if (!text)
        return kKindNone;
    for (const KindName& row : kKindNames)
        if (_wcsicmp(row.name, text) == 0)
            return row.kind;
    return kKindNone;
}

int GetListIndex(const wchar_t* list, const wchar_t* name)
{
    if (!list || !name)
        return 0;
    std::vector<std::wstring> items = SplitCommas(list);
    // Positions count from 0 and the first of several equal names wins: "a, B" with "b" gives 1. A
    // name that is not found also gives 0.
    for (size_t i = 0; i < items.size(); ++i) {
        std::wstring item = TrimBlanks(items[i]);
        if (item.size() == wcslen(name) && _wcsicmp(item.c_str(), name) == 0)
            return static_cast<int>(i);
    }
    return 0;
}

}  // namespace controls

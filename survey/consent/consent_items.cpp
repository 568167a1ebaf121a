/*
 * Translates between item ids, mask bits and answer texts, and checks values against the texts a
 * printer reports. Constant tables drive the lookups, and an id, mask or code without a row comes
 * back as 0 or null. Answer texts are matched by ContainsToken and numbers by RangeAdmits, which
 * reads both bounds through ParseDecimal.
 */
#include "consent_items.h"

#include <cwctype>

namespace consent {

namespace {

struct ItemRow {
    int id;
    uint64_t mask;
};
// The masks skip 16 between items 2 and 3, so a mask cannot be computed by shifting with the id.
constexpr ItemRow kItems[] = {{1, 4}, {2, 8}, {3, 32}, {4, 64}, {5, 128}, {6, 256}};

struct AnswerRow {
    DWORD code;
    const wchar_t* text;
};
constexpr AnswerRow kConsentAnswerTable[] = {
    {kAgree, L"agree"},   {kDisagree, L"disagree"}, {kUnknown, L"unknown"},  {kNotAnswer, L"notanswer"},
    {kAnswer, L"answer"}, {kReject, L"reject"},     {kMarker3050, L"3050"},
};

bool IsTokenChar(wchar_t c)
{
    return iswalnum(c) != 0 || c == L'_';
}

std::optional<DWORD> ParseDecimal(const std::wstring& text)
{
    // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum from overflowing
    // before the range check below.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<DWORD>(value);
}

}  // namespace

uint64_t ItemIdToMask(int itemId)
{
    for (const ItemRow& row : kItems) {
        if (row.id == itemId)
            return row.mask;
    }
    return 0;
}

int MaskToItemId(uint64_t mask)
{
    for (const ItemRow& row : kItems) {
        if (row.mask == mask)
            return row.id;
    }
    return 0;
}

const wchar_t* ConsentAnswerText(DWORD code)
{
    for (const AnswerRow& row : kConsentAnswerTable) {
        if (row.code == code)
            return row.text;
    }
    return nullptr;
}

bool IsRangeItem(int itemId)
{
    return itemId == kItemMarker || itemId == kItemPolicyVersion;
}

std::optional<std::wstring> ItemValueText(int itemId, DWORD value)
{
    if (itemId == kItemPolicyVersion)
        return std::to_wstring(value);
    const wchar_t* text = ConsentAnswerText(value);
    if (!text)
        return std::nullopt;
    return std::wstring(text);
}

bool ContainsToken(const wchar_t* list, const wchar_t* value)
{
    if (!list || !value || !*value)
        return false;
    const size_t length = wcslen(value);
    // Each pass skips separators and then takes one token. Trailing separators yield an empty
    // token, which cannot match because the value is not empty.
    for (const wchar_t* p = list; *p;) {
        while (*p && !IsTokenChar(*p))
            ++p;
        const wchar_t* start = p;
        while (*p && IsTokenChar(*p))
            ++p;
        if (static_cast<size_t>(p - start) == length && wcsncmp(start, value, length) == 0)
            return true;
    }
    return false;
}

bool RangeAdmits(const wchar_t* range, DWORD value)
{
    if (!range)
        return false;
    const std::wstring text(range);
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || text.find(L':', colon + 1) != std::wstring::npos)
        return false;
    // Blanks are not skipped, so "1: 5" is refused. A reversed range such as "9:1" admits nothing.
    const auto low = ParseDecimal(text.substr(0, colon));
    const auto high = ParseDecimal(text.substr(colon + 1));
    return low && high && *low <= value && value <= *high;
}

}  // namespace consent

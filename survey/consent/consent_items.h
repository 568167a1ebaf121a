// Consent items written into a printer: item ids, their masks, the answer texts and the checks
// of a printer's capability texts.
#pragma once
#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>

namespace consent {

enum AnswerCode : DWORD {
    kAgree = 4,
    kDisagree = 5,
    kUnknown = 6,
    kNotAnswer = 7,
    kAnswer = 8,
    kReject = 9,
    kMarker3050 = 10,
};

inline constexpr int kItemTypeBService = 1;
inline constexpr int kItemMarker = 3;
inline constexpr int kItemService = 4;
inline constexpr int kItemAnalysis = 5;
inline constexpr int kItemPolicyVersion = 6;

uint64_t ItemIdToMask(int itemId);            // 0 for an unknown id
int MaskToItemId(uint64_t mask);              // 0 for anything but the six masks
const wchar_t* ConsentAnswerText(DWORD code);  // nullptr without a table row

// Items 3 and 6 carry numbers checked against a range; the others carry answer texts.
bool IsRangeItem(int itemId);

// Text written for an item: item 6 as its decimal number, others as their answer text.
std::optional<std::wstring> ItemValueText(int itemId, DWORD value);

// A capability text lists accepted texts; a value counts only as a whole token of it
// ("agree" is not in "disagree").
bool ContainsToken(const wchar_t* list, const wchar_t* value);

// "low:high" of decimal numbers that fit in 32 bits, low <= value <= high.
bool RangeAdmits(const wchar_t* range, DWORD value);

}  // namespace consent

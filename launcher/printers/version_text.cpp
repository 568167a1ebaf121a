/*
 * Splits both texts at the dots and lets the first differing number among the first three decide.
 */
#include "version_text.h"

#include <cwchar>
#include <vector>

#include "split_text.h"

namespace {

// Reading stops at the first character that is not a digit, so "10b" gives 10 and a part without
// digits gives 0.
unsigned long Number(const std::wstring& part)
{
    return wcstoul(part.c_str(), nullptr, 10);
}

}  // namespace

VersionOrder CompareVersionText(const std::wstring& a, const std::wstring& b)
{
    const std::vector<std::wstring> left = SplitAt(a, L'.');
    const std::vector<std::wstring> right = SplitAt(b, L'.');
    // This also keeps the indexes 0 to 2 below within both lists.
    if (left.size() < 3 || right.size() < 3)
        return VersionOrder::NotComparable;
    for (size_t i = 0; i < 3; ++i) {
        const unsigned long l = Number(left[i]);
        const unsigned long r = Number(right[i]);
        if (l != r)
            return l < r ? VersionOrder::Lower : VersionOrder::Higher;
    }
    return VersionOrder::Equal;
}

#include "version_text.h"

#include <cwchar>
#include <vector>

namespace {

std::vector<std::wstring> SplitAtPoints(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t point = text.find(L'.'); point != std::wstring::npos; point = text.find(L'.', start)) {
        parts.push_back(text.substr(start, point - start));
        start = point + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

unsigned long Number(const std::wstring& part)
{
    return wcstoul(part.c_str(), nullptr, 10);
}

}  // namespace

VersionOrder CompareVersionText(const std::wstring& a, const std::wstring& b)
{
    const std::vector<std::wstring> left = SplitAtPoints(a);
    const std::vector<std::wstring> right = SplitAtPoints(b);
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

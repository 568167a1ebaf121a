// A key is read at its own buffer size through the host, which reads the engine's INI cache, so
// the kinds and the screen loader see the same values the script does.
#include "section_keys.h"
#include <utility>
#include <vector>
#include "control_host.h"
#include "field_list.h"
#include "screen_syntax.h"

namespace controls {

SectionKeys::SectionKeys(std::wstring screenFile, std::wstring section)
    : file_(std::move(screenFile)), section_(std::move(section))
{
}

std::wstring SectionKeys::Text(const wchar_t* key, size_t size) const
{
    return Host().ReadIniKey(file_.c_str(), section_.c_str(), key, size);
}

std::wstring SectionKeys::Expanded(const wchar_t* key) const
{
    return Host().Expand(Text(key));
}

int SectionKeys::Number(const wchar_t* key, int fallback) const
{
    std::wstring value = Text(key);
    return value.empty() ? fallback : ParseNumber(value);
}

COLORREF SectionKeys::Colour(const wchar_t* key, COLORREF fallback) const
{
    std::wstring value = Text(key);
    return value.empty() ? fallback : ParseColorCode(value.c_str(), value.size() + 1);
}

POINT SectionKeys::Pair(const wchar_t* key) const
{
    std::wstring value = Text(key);
    return POINT{ParseNumber(ListField(value, 1, 2048)), ParseNumber(ListField(value, 2, 2048))};
}

int ParseNumber(const std::wstring& text)
{
    return ParseCoordinate(1, text.c_str());
}

// An empty field counts, and a field the value does not have reads as empty.
std::wstring ListField(const std::wstring& text, int n, size_t size)
{
    std::vector<wchar_t> buffer(size, L'\0');
    GetListField(text.c_str(), n, buffer.data(), size);
    return buffer.data();
}

std::wstring Bounded(const std::wstring& text, size_t size)
{
    return text.size() < size ? text : text.substr(0, size - 1);
}

std::wstring ExpandListValue(const std::wstring& text)
{
    std::wstring expanded = Host().Expand(text);
    std::vector<wchar_t> buffer(expanded.begin(), expanded.end());
    buffer.push_back(L'\0');
    NormalizeList(buffer.data(), buffer.size());
    return buffer.data();
}

}  // namespace controls

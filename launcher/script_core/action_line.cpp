// Token helpers that expand: the expansion comes from the caller, so the tokenizer serves
// programs and tests without an engine as well.
#include "ini_tokenizer.h"

namespace {

std::wstring Expand(const TextExpansion& expand, const std::wstring& text)
{
    return expand ? expand(text) : text;
}

}  // namespace

int SplitAndExpand(const TextExpansion& expand, const std::wstring& text, ValueList& out, wchar_t separator)
{
    ValueList tokens;
    const int count = SplitValueList(text, tokens, separator);
    for (const std::wstring& token : tokens)
        out.push_back(Expand(expand, token));
    return count;
}

int ReadActionLine(const TextExpansion& expand, std::wstring& key, ValueList& arguments, const IniLine& line)
{
    key = line.key;
    arguments.clear();
    for (const std::wstring& value : line.values)
        arguments.push_back(Expand(expand, value));
    return static_cast<int>(arguments.size());
}

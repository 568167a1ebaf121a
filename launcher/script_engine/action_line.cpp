// Token helpers that expand through the engine; kept apart from the plain tokenizer so that
// programs without an engine can use the tokenizer alone.
#include "engine_access.h"
#include "ini_tokenizer.h"

namespace {

std::wstring Expand(CScriptEngine* engine, const std::wstring& text)
{
    return engine != nullptr ? ExpandEngineText(engine, text) : text;
}

}  // namespace

int SplitAndExpand(CScriptEngine* engine, const std::wstring& text, ValueList& out, wchar_t separator)
{
    ValueList tokens;
    const int count = SplitValueList(text, tokens, separator);
    for (const std::wstring& token : tokens)
        out.push_back(Expand(engine, token));
    return count;
}

int ReadActionLine(CScriptEngine* engine, std::wstring& key, ValueList& arguments, const IniLine& line)
{
    key = line.key;
    arguments.clear();
    for (const std::wstring& value : line.values)
        arguments.push_back(Expand(engine, value));
    return static_cast<int>(arguments.size());
}

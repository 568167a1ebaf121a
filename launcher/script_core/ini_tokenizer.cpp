// Tokens of the INI format. A value list is split at a separator, but quotes group a token and
// the reference characters %, @ and ` open runs inside which separators and comments don't count.
#include "ini_tokenizer.h"

#include <cwchar>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsLineEnd(wchar_t c) { return c == L'\0' || c == L'\r' || c == L'\n'; }

bool IsRunChar(wchar_t c) { return c == L'%' || c == L'@' || c == L'`'; }

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// Text up to the next unescaped matching quote; backslash-quote stands for the quote.
// An unterminated quote runs to the end of the line.
const wchar_t* ReadQuotedToken(const wchar_t* p, std::wstring& token)
{
    const wchar_t quote = *p++;
    while (!IsLineEnd(*p) && *p != quote) {
        if (*p == L'\\' && p[1] == quote) {
            token += quote;
            p += 2;
            continue;
        }
        token += *p++;
    }
    if (*p == quote)
        ++p;
    return p;
}

// Text up to ";" or the separator outside reference runs. Runs nest; an unterminated run
// runs to the end of the line. The run characters stay in the token.
const wchar_t* ReadPlainToken(const wchar_t* p, wchar_t separator, std::wstring& token)
{
    std::wstring open;  // stack of the closing characters of the open runs
    while (!IsLineEnd(*p)) {
        const wchar_t c = *p;
        if (open.empty() && (c == L';' || (separator != L'\0' && c == separator)))
            break;
        if (!open.empty() && c == L'\\' && p[1] == open.back()) {
            token += p[1];
            p += 2;
            continue;
        }
        if (!open.empty() && c == open.back())
            open.pop_back();
        else if (IsRunChar(c))
            open += c;
        token += c;
        ++p;
    }
    while (!token.empty() && IsBlank(token.back()))
        token.pop_back();
    return p;
}

}  // namespace

int SplitValueList(const wchar_t* text, ValueList& out, wchar_t separator)
{
    if (text == nullptr)
        return 0;
    int count = 0;
    const wchar_t* p = text;
    for (;;) {
        p = SkipBlanks(p);
        if (IsLineEnd(*p) || *p == L';')
            break;
        std::wstring token;
        if (*p == L'"' || *p == L'\'')
            p = ReadQuotedToken(p, token);
        else
            p = ReadPlainToken(p, separator, token);
        out.push_back(std::move(token));
        ++count;
        p = SkipBlanks(p);
        if (separator == L'\0' || *p != separator)
            break;
        ++p;
    }
    return count;
}

int SplitValueList(const std::wstring& text, ValueList& out, wchar_t separator)
{
    return SplitValueList(text.c_str(), out, separator);
}

void SplitKeyValue(const wchar_t* line, ValueList& values, std::wstring& key)
{
    values.clear();
    key.clear();
    if (line == nullptr)
        return;
    const wchar_t* equals = wcschr(line, L'=');
    const std::wstring keyPart = equals ? std::wstring(line, equals) : std::wstring(line);
    ValueList keyTokens;
    if (SplitValueList(keyPart, keyTokens, L'\0') == 0)
        return;
    key = std::move(keyTokens.front());
    if (equals != nullptr)
        SplitValueList(equals + 1, values, L',');
}

bool IsBlankKey(const std::wstring& key)
{
    const wchar_t* p = SkipBlanks(key.c_str());
    return *p == L'\0' || *p == L';';
}

bool IsBlankKey(const IniLine& line)
{
    return IsBlankKey(line.key);
}

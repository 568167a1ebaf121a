// Variable and registry actions. LET, DECRYPT, URLENCODE and CALC walk a parameter section of the
// script, each value expanded once; registry failures are silent except in DELETEREG.
#include "variable_actions.h"

#include <cwchar>
#include <vector>

#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "keywords.h"
#include "registry_helpers.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"

namespace {

// Implements the script actions that set, delete and compute variables and that write or delete
// registry values. Section-based handlers pass a callback to ForEachParameterLine, which reads the
// section from the ini cache, expands each value and hands over key and values line by line; a
// callback that returns false ends the walk. The first character of the key picks the target: '%'
// a variable, '@' a registry reference. Results go into the engine's variables, so a line can use
// what an earlier one set. RegisterVariableActions ties the handlers to their action codes and
// must run before scripts do.
constexpr size_t kTextLimit = 511;
// This limit is compared with >=, so the longest accepted expression has 255 characters;
// kTextLimit itself is still an accepted length.
constexpr size_t kCalcExpressionLimit = 256;

// Drops the first and last character without looking at them, so %NAME% gives NAME. A key of fewer
// than two characters gives an empty name.
std::wstring StripEnds(const std::wstring& key)
{
    return key.size() >= 2 ? key.substr(1, key.size() - 2) : std::wstring();
}

// The line's values, each expanded once; false when an expansion failed (it is logged), so that
// the line sets nothing.
bool ExpandLineValues(CScriptEngine& engine, const IniLine& line, ValueList& values)
{
    values.clear();
    for (const std::wstring& value : line.values) {
        // The slot is added first and expanded in place, so after a failure the list is incomplete
        // and the caller must not use it.
        values.emplace_back();
        if (!engine.ExpandMacro(value, values.back()))
            return false;
    }
    return true;
}

// Calls lineFn(key, values) for every line of the parameter section, values expanded once; a line
// whose values cannot be expanded is skipped.
template <typename LineFn>
void ForEachParameterLine(CScriptEngine& engine, const ActionCall& call, LineFn lineFn)
{
    std::vector<IniLine> lines;
    if (!engine.IniCache().GetSection(call.file, call.argument, lines))
        return;
    // Expansion happens line by line, just before the callback, so a line sees the variables set
    // by the lines above it.
    for (const IniLine& line : lines) {
        ValueList values;
        if (IsBlankKey(line) || !ExpandLineValues(engine, line, values))
            continue;
        // CALC uses this to end its section at an overlong expression.
        if (!lineFn(line.key, values))
            break;
    }
}

enum class RegType { Sz, MultiSz, Dword, Qword };

struct RegTypeName {
    const wchar_t* name;
    RegType type;
};

const RegTypeName kRegTypes[] = {
    {L"SZ", RegType::Sz}, {L"MULTI_SZ", RegType::MultiSz}, {L"DWORD", RegType::Dword}, {L"QWORD", RegType::Qword}};

// Compares the whole word without regard to case. When nothing matches, type keeps the caller's
// value, which is how plain text remains the default.
bool ParseRegType(const std::wstring& text, RegType& type)
{
    for (const RegTypeName& row : kRegTypes)
        if (_wcsicmp(row.name, text.c_str()) == 0) {
            type = row.type;
            return true;
        }
    return false;
}

// Needs at least one value. With two or more, a leading type word selects the format and the
// second value is the data; otherwise the first value is stored as text. "DWORD,0x10" writes 16,
// "hello,world" writes hello, and "DWORD" alone writes that word.
void WriteRegistryValue(RegView view, const std::wstring& path, const std::wstring& name, const ValueList& values)
{
    RegType type = RegType::Sz;
    std::wstring data = values.front();
    if (values.size() >= 2 && ParseRegType(values[0], type))
        data = values[1];
    switch (type) {
    case RegType::Sz:
        reg::WriteText(view, path, name, data);
        break;
    case RegType::MultiSz:
        reg::WriteList(view, path, name, data);
        break;
    case RegType::Dword:
        // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so 010 is 8; text that is
        // no number gives 0.
        reg::WriteDword(view, path, name, static_cast<DWORD>(wcstoul(data.c_str(), nullptr, 0)));
        break;
    case RegType::Qword:
        reg::WriteQword(view, path, name, wcstoull(data.c_str(), nullptr, 0));
        break;
    }
}

// "@path;name;view@": the reference is a list like every other (blanks, quotes, bracket runs and
// the ';' that ends it), each part expanded. Two or three parts name a value; any other count,
// without a value, names a key.
void LetRegistryLine(CScriptEngine& engine, const std::wstring& key, const ValueList& values)
{
    ValueList parts;
    // Splitting comes before expansion, so a ';' inside a variable's value stays within its part.
    SplitAndExpand(engine.Expansion(), StripEnds(key), parts, L';');
    const bool hasValue = !values.empty();
    if (parts.size() == 2 || parts.size() == 3) {
        const RegView view = parts.size() == 3 ? reg::ViewFromPart(parts[2]) : RegView::Default;
        if (hasValue)
            WriteRegistryValue(view, parts[0], parts[1], values);
        else
            reg::DeleteValue(view, parts[0], parts[1]);
        return;
    }
    // A value with any other number of parts has no value name to go to, so nothing is written.
    if (hasValue || parts.empty())
        return;
    // From here one part or at least four are left, which is why parts[2] exists in the last
    // branch. That branch acts when part two is empty; a name there leaves the key alone.
    if (parts.size() == 1)
        reg::DeleteKey(RegView::Default, parts[0]);
    else if (parts[1].empty())
        reg::DeleteKey(reg::ViewFromPart(parts[2]), parts[0]);
}

}  // namespace

void DoLet(CScriptEngine& engine, const ActionCall& call)
{
    // A line with no values deletes its variable, while an empty quoted value counts as one value
    // and sets it to empty text. Values after the first are ignored for variables, and keys with
    // another first character are skipped.
    ForEachParameterLine(engine, call, [&](const std::wstring& key, const ValueList& values) {
        if (key[0] == L'%') {
            const std::wstring name = StripEnds(key);
            if (values.empty())
                engine.Variables().Delete(name);
            else
                engine.Variables().SetString(name, values.front());
        } else if (key[0] == L'@') {
            LetRegistryLine(engine, key, values);
        }
        return true;
    });
}

// XORs each character with the key, so the same call scrambles and restores. The length does not
// change.
std::wstring ScrambleText(const std::wstring& text, WORD key)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(c ^ key);
    return out;
}

WORD GetDecryptKey(CScriptEngine& engine)
{
    const std::wstring setting = engine.IniCache().GetString(engine.IniPath(), L"KELVOR", L"DECRYPT_KEY");
    if (setting.empty())
        return kDefaultDecryptKey;
    // The cast keeps the low 16 bits, so 0x10101 acts as 0x0101. Base 0 allows hexadecimal
    // settings.
    return static_cast<WORD>(wcstoul(setting.c_str(), nullptr, 0));
}

void DoDecrypt(CScriptEngine& engine, const ActionCall& call)
{
    const WORD key = GetDecryptKey(engine);
    ForEachParameterLine(engine, call, [&](const std::wstring& lineKey, const ValueList& values) {
        if (lineKey[0] != L'%')
            return true;
        const std::wstring name = StripEnds(lineKey);
        if (values.empty()) {
            engine.Variables().Delete(name);
            return true;
        }
        // An overlong value leaves the variable as it was, whereas a line without a value deletes
        // it.
        if (values.front().size() > kTextLimit)
            return true;
        // Marking comes before storing, so the plain text is not held under a name that is still
        // unmarked.
        engine.Variables().MarkSecret(name);
        engine.Variables().SetString(name, ScrambleText(values.front(), key));
        return true;
    });
}

void DoGetHkcu(CScriptEngine& engine, const ActionCall& call)
{
    CIniCache& cache = engine.IniCache();
    const std::wstring path = cache.GetString(call.file, call.argument, L"FILE");
    const std::wstring valueName = cache.GetString(call.file, call.argument, L"KEY");
    std::wstring target = cache.GetString(call.file, call.argument, L"RETURN");
    if (!target.empty() && target[0] == L'%')
        target = StripEnds(target);
    std::wstring result;
    win::UniqueKey key;
    // The empty checks come first because opening an empty path would succeed and return
    // HKEY_CURRENT_USER itself.
    if (!path.empty() && !valueName.empty() &&
        RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
        result = reg::QueryValueText(key.get(), valueName);
    // Runs after a failure too, so the target is then set to empty text and an older value cannot
    // be mistaken for a result.
    engine.Variables().SetString(target, result);
}

// Replaces five characters and passes the others through. Input above kTextLimit gives empty text,
// and the output stays within the same limit even though replacements are longer than what they
// replace.
std::wstring UrlEncodeText(const std::wstring& text)
{
    if (text.size() > kTextLimit)
        return std::wstring();
    std::wstring out;
    for (wchar_t c : text) {
        if (out.size() >= kTextLimit)
            break;
        std::wstring piece;
        switch (c) {
        case L' ': piece = L"+"; break;
        case L'"': piece = L"&quot;"; break;
        case L',': piece = L"%2c"; break;
        case L'<': piece = L"&lt;"; break;
        case L'>': piece = L"&gt;"; break;
        default: piece.assign(1, c); break;
        }
        // A replacement is added whole or left out, so the text cannot end in half an entity. A
        // shorter piece may still fit later: 509 letters, a quote and a y give 510 characters.
        if (out.size() + piece.size() <= kTextLimit)
            out += piece;
    }
    return out;
}

void DoUrlEncode(CScriptEngine& engine, const ActionCall& call)
{
    ForEachParameterLine(engine, call, [&](const std::wstring& key, const ValueList& values) {
        if (key[0] != L'%')
            return true;
        const std::wstring name = StripEnds(key);
        if (values.empty())
            engine.Variables().Delete(name);
        else
            engine.Variables().SetString(name, UrlEncodeText(values.front()));
        return true;
    });
}

namespace {

// A minus sign is an operator here, not part of a number. An empty number counts as 0, so 2*-3 is
// taken as 2*0-3 and gives -3.
bool IsCalcOperator(wchar_t c)
{
    return c == L'+' || c == L'-' || c == L'*' || c == L'/' || c == L'%';
}

// Scripts write decimal, hexadecimal or octal numbers; a number beyond 32 bits is clamped.
int32_t CalcNumber(const std::wstring& text)
{
    return static_cast<int32_t>(wcstol(text.c_str(), nullptr, 0));
}

// The wrap-around of a 64-bit intermediate into 32 bits, spelt out so that it is defined.
int32_t Wrap(int64_t value)
{
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value));
    // For 2147483648 low is 0x80000000 and ~low is 0x7FFFFFFF, so the result is -2147483647 - 1,
    // the smallest 32-bit number, reached without an overflowing step.
    return low <= 0x7FFFFFFFu ? static_cast<int32_t>(low) : -static_cast<int32_t>(~low) - 1;
}

}  // namespace

int32_t ApplyCalcOperator(int32_t value, wchar_t op, int32_t number)
{
    // In 64 bits neither the product of two 32-bit numbers nor INT32_MIN / -1 can overflow; Wrap
    // then reduces the result.
    const int64_t a = value;
    const int64_t b = number;
    switch (op) {
    case L'+': return Wrap(a + b);
    case L'-': return Wrap(a - b);
    case L'*': return Wrap(a * b);
    case L'/': return number == 0 ? kCalcDivisionByZero : Wrap(a / b);
    case L'%': return number == 0 ? kCalcDivisionByZero : Wrap(a % b);
    default: return value;
    }
}

// Works left to right with one running value and the operator waiting for its right-hand number.
// For 2+3*4 the '+' stores 0+2, the '*' stores 2+3 = 5, and the end of the text applies 5*4 = 20.
int32_t EvaluateCalcExpression(const std::wstring& expression)
{
    int32_t value = 0;
    // Starting with 0 and '+' lets the first number go through the same step as the later ones.
    wchar_t pending = L'+';
    std::wstring number;
    for (wchar_t c : expression) {
        // Blanks are dropped even between digits, so "1 2" reads as 12.
        if (c == L' ' || c == L'\t')
            continue;
        if (!IsCalcOperator(c)) {
            number += c;
            continue;
        }
        value = ApplyCalcOperator(value, pending, CalcNumber(number));
        number.clear();
        pending = c;
        // Tested after the pending operator has been applied, so 7/0/2 stops at its second '/'.
        // Other operators carry on from the marker as an ordinary number.
        if ((c == L'/' || c == L'%') && value == kCalcDivisionByZero)
            return value;
    }
    return ApplyCalcOperator(value, pending, CalcNumber(number));
}

// A line without an expression leaves its variable as it was.
void DoCalc(CScriptEngine& engine, const ActionCall& call)
{
    ForEachParameterLine(engine, call, [&](const std::wstring& key, const ValueList& values) {
        const std::wstring name = key[0] == L'%' ? StripEnds(key) : key;
        if (values.empty())
            return true;
        const std::wstring& expression = values.front();
        if (expression.size() >= kCalcExpressionLimit)
            return false;
        int32_t result = EvaluateCalcExpression(expression);
        // A maximum equal to the minimum is raised by 5, so with INSTALLTIME_MIN at 10 the
        // expression 5+5 stores 15.
        if (_wcsicmp(name.c_str(), L"INSTALLTIME_MAX") == 0 && result == engine.Variables().GetInt(L"INSTALLTIME_MIN"))
            result = ApplyCalcOperator(result, L'+', 5);
        if (result == kCalcDivisionByZero)
            engine.Variables().SetString(name, L"DIV_ZERO");
        else
            engine.Variables().SetInt(name, result);
        return true;
    });
}

// Takes a variable name, a comma list and an index counted from 0, so it needs three arguments;
// "x,y,z" with 2 gives z.
void DoGetStringFromList(CScriptEngine& engine, const ActionCall& call)
{
    const DWORD index = ToUInt(call.arguments[2]);
    ValueList items;
    SplitValueList(call.arguments[1], items, L',');
    if (index < items.size())  // an index outside the list leaves the variable as it was
        engine.Variables().SetString(call.arguments[0], items[index]);
}

void DoRmBackslash(CScriptEngine& engine, const ActionCall& call)
{
    std::wstring text = call.argument;
    if (!text.empty() && text.back() == L'\\')
        text.pop_back();
    engine.Variables().SetString(L"RMBACKSLASH", text);
}

void DoDeleteReg(CScriptEngine& engine, const ActionCall& call)
{
    const std::wstring& path = call.argument;
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return;
    // Index 0 is asked for on each pass because deleting a sub-key moves the next one into its
    // place; counting upwards would skip some.
    for (;;) {
        wchar_t name[260];
        // The call overwrites length with the size of the name it found, so it is set afresh on
        // each pass. 260 leaves room for the longest key name, 255 characters, and its NUL.
        DWORD length = 260;
        if (RegEnumKeyExW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (!reg::DeleteKey(RegView::Default, path + L"\\" + name)) {
            engine.Log(L"Delete One Log Registry failed.");
            break;  // the same first sub-key would come back for ever
        }
    }
    // Our own handle is closed first, since an open one would keep the deleted key alive. The
    // final delete is also tried after a failed sub-key, and then fails and logs the second
    // message.
    key.reset();
    if (!reg::DeleteKey(RegView::Default, path))
        engine.Log(L"Delete All Log Registry failed.");
}

void RegisterVariableActions()
{
    RegisterDefaultActionHandler(ACT_LET, DoLet);
    RegisterDefaultActionHandler(ACT_DECRYPT, DoDecrypt);
    RegisterDefaultActionHandler(ACT_GET_HKCU, DoGetHkcu);
    RegisterDefaultActionHandler(ACT_URLENCODE, DoUrlEncode);
    RegisterDefaultActionHandler(ACT_CALC, DoCalc);
    RegisterDefaultActionHandler(ACT_GETSTRING_FROMLIST, DoGetStringFromList);
    RegisterDefaultActionHandler(ACT_RMBACKSLASH, DoRmBackslash);
    RegisterDefaultActionHandler(ACT_DELETEREG, DoDeleteReg);
}

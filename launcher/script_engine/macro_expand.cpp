// The three expansion passes and the wrappers that reach the one engine through its pointer.
#include "macro_expand.h"

#include <cwchar>

#include "debug_log.h"
#include "engine_access.h"
#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "registry_helpers.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// HRESULT values passed as DWORD; the functions below return 0 for success.
constexpr DWORD kInvalidArgument = 0x80070057;
constexpr DWORD kInsufficientBuffer = 0x8007007A;
constexpr DWORD kNoEngine = 0x80004003;
constexpr DWORD kNoMemory = 0x8007000E;

// Finds the closing mark after position open; npos when there is none.
size_t FindClose(const std::wstring& text, size_t open, wchar_t mark)
{
    return text.find(mark, open + 1);
}

}  // namespace

// Drops each escaping backslash and keeps the character after it, except that n or N becomes a
// line feed. Thus C:\new turns into "C:", a line feed and "ew", and a path must have its
// backslashes doubled to survive.
std::wstring ExpandEscapes(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != L'\\') {
            out += value[i];
            continue;
        }
        // A single backslash at the very end escapes nothing and is dropped.
        if (++i == value.size())
            break;
        out += (value[i] == L'n' || value[i] == L'N') ? L'\n' : value[i];
    }
    return out;
}

std::wstring MacroExpander::Expand(const std::wstring& text) const
{
    // The innermost call runs first: INI, then registry, then variables. Each pass sees the output
    // of the one before, so a %NAME% inside an INI value is still replaced, while a backtick
    // reference inside a variable's value stays as it is.
    return ExpandVariableMacros(ExpandRegistryMacros(ExpandIniMacros(text)));
}

namespace {

// Walks the references between pairs of a mark; resolve appends the value of one reference and
// returns true, or returns false and the reference stays in the text as written. An unclosed mark
// and everything after it is kept as it stands.
template <typename Resolve>
std::wstring ExpandReferences(const std::wstring& text, wchar_t mark, Resolve resolve)
{
    std::wstring out;
    size_t pos = 0;
    // With X set to 1, "a%X%b%c" gives "a", then "1" for the pair at 1 and 3, then "b"; the mark
    // at 5 has no partner, so "%c" is copied and the result is "a1b%c". Text added by resolve is
    // not scanned again in this pass.
    while (pos < text.size()) {
        const size_t open = text.find(mark, pos);
        if (open == std::wstring::npos) {
            out.append(text, pos, std::wstring::npos);
            break;
        }
        out.append(text, pos, open - pos);
        const size_t close = FindClose(text, open, mark);
        if (close == std::wstring::npos) {
            out.append(text, open, std::wstring::npos);
            break;
        }
        const std::wstring reference = text.substr(open + 1, close - open - 1);
        // A resolver must append nothing before it returns false, or the text would appear beside
        // the restored reference. The closing mark is used up either way: in "%no%X%" with no
        // unknown, X is not looked up.
        if (!resolve(reference, out))
            out += mark + reference + mark;
        pos = close + 1;
    }
    return out;
}

}  // namespace

ValueList MacroExpander::ExpandedParts(const std::wstring& reference) const
{
    ValueList parts;
    // Splitting comes before expansion, so a semicolon inside an expanded value cannot create
    // another part. Each part then runs through the three passes itself, which lets a file or key
    // name contain references.
    SplitValueList(reference, parts, L';');
    for (std::wstring& part : parts)
        part = Expand(part);
    return parts;
}

std::wstring MacroExpander::ExpandIniMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'`', [this](const std::wstring& reference, std::wstring& out) {
        const ValueList parts = ExpandedParts(reference);
        // Parts are file, section, key and an optional second key, tried only when the first does
        // not exist. A key that exists but is empty still counts as found and gives empty text.
        // With fewer than three parts the loop never starts, so the fixed indexes stay in range.
        for (size_t keyIndex = 2; keyIndex <= 3 && keyIndex < parts.size(); ++keyIndex) {
            if (cache_.KeyExists(parts[0], parts[1], parts[keyIndex])) {
                out += ExpandEscapes(cache_.GetString(parts[0], parts[1], parts[keyIndex]));
                return true;
            }
        }
        return false;
    });
}

std::wstring MacroExpander::ExpandRegistryMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'@', [this](const std::wstring& reference, std::wstring& out) {
        const ValueList parts = ExpandedParts(reference);
        // Ordinary text with two @ signs comes through unharmed: in "a@b@c" the reference "b" has
        // one part and is put back as written.
        if (parts.size() != 2 && parts.size() != 3)
            return false;
        const RegView view = parts.size() == 3 ? reg::ViewFromPart(parts[2]) : RegView::Default;
        // The separate existence test tells an empty value, which replaces the reference, from a
        // missing one, which leaves it standing.
        if (!reg::ValueExists(view, parts[0], parts[1]))
            return false;
        out += reg::ReadValueText(view, parts[0], parts[1]);
        return true;
    });
}

std::wstring MacroExpander::ExpandVariableMacros(const std::wstring& text) const
{
    return ExpandReferences(text, L'%', [this](const std::wstring& name, std::wstring& out) {
        std::wstring value;
        // The name is used as it stands, without splitting or expansion; unknown names stay
        // visible in the text.
        if (!variables_.Lookup(name, value))
            return false;
        // The mask has a fixed text whatever the value's length; an empty secret stays empty and
        // is not masked.
        if (maskSecrets_ && !value.empty() && variables_.IsSecret(name))
            out += kSecretMask;
        else
            out += value;
        return true;
    });
}

// ---- the one engine, reached through its global pointer ----

CIniCache* GetEngineIniCache()
{
    CScriptEngine* engine = GetScriptEngine();
    // The cache belongs to the engine, so the pointer must not be kept beyond the engine's life.
    return engine ? &engine->IniCache() : nullptr;
}

std::wstring ExpandEngineText(CScriptEngine* engine, const std::wstring& text)
{
    return engine ? engine->ExpandMacro(text) : text;
}

namespace {

DWORD BoundedCopy(wchar_t* destination, size_t size, const std::wstring& text)
{
    if (!destination || size == 0 || size > 0x7FFFFFFF)
        return kInvalidArgument;
    // Size counts characters, the NUL included. "abcdef" with size 4 is cut to "abc" and returns
    // kInsufficientBuffer, so the destination is usable even then; "abc" just fits and returns 0.
    const size_t count = text.size() < size ? text.size() : size - 1;
    wmemcpy(destination, text.c_str(), count);
    destination[count] = L'\0';
    return count == text.size() ? 0 : kInsufficientBuffer;
}

wchar_t* HeapCopy(const std::wstring& text)
{
    // The zeroed block already holds the closing NUL, so only the text is copied. Whoever receives
    // the block owns it and has to release it with HeapFree on the process heap.
    auto* block = static_cast<wchar_t*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (text.size() + 1) * sizeof(wchar_t)));
    if (block)
        wmemcpy(block, text.c_str(), text.size());
    return block;
}

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

}  // namespace

DWORD MacroExpand(wchar_t* destination, const wchar_t* source, size_t destinationSize)
{
    CScriptEngine* engine = GetScriptEngine();
    // Without an engine the destination is not touched, not even terminated, so the code must be
    // checked before the buffer is read.
    const DWORD code = engine ? BoundedCopy(destination, destinationSize, engine->ExpandMacro(OrEmpty(source)))
                              : kNoEngine;
    if (code != 0)
        KVDebugLog(L"MacroExpand failed:%08x:%ls", static_cast<unsigned>(code), OrEmpty(source));
    return code;
}

DWORD MacroExpandEx(wchar_t** out, const wchar_t* source)
{
    CScriptEngine* engine = GetScriptEngine();
    DWORD code = kNoEngine;
    // A failed allocation sets the output to null, but a missing engine leaves it as it was. When
    // the output pointer is missing too, kInvalidArgument takes precedence over kNoEngine.
    if (out && engine) {
        *out = HeapCopy(engine->ExpandMacro(OrEmpty(source)));
        code = *out ? 0 : kNoMemory;
    } else if (!out) {
        code = kInvalidArgument;
    }
    if (code != 0)
        KVDebugLog(L"MacroExpandEx Fail:%08x:%ls", static_cast<unsigned>(code), OrEmpty(source));
    return code;
}

DWORD MacroExpandEx(const wchar_t* source, ExpandedText* record)
{
    CScriptEngine* engine = GetScriptEngine();
    DWORD code = kNoEngine;
    if (record && engine) {
        const std::wstring text = engine->ExpandMacro(OrEmpty(source));
        record->buffer = HeapCopy(text);
        // The length includes the closing NUL, so an empty result has length 1, and 0 means that
        // the allocation failed.
        record->length = record->buffer ? static_cast<DWORD>(text.size() + 1) : 0;
        code = record->buffer ? 0 : kNoMemory;
    } else if (!record) {
        code = kInvalidArgument;
    }
    if (code != 0)
        KVDebugLog(L"MacroExpandEx failed:%08x:%ls", static_cast<unsigned>(code), OrEmpty(source));
    return code;
}

DWORD GetVariableMacroChar(wchar_t** out, const wchar_t* name)
{
    CScriptEngine* engine = GetScriptEngine();
    // Returns the stored value as it is; references inside it are not expanded.
    if (out && engine) {
        *out = HeapCopy(engine->Variables().GetString(OrEmpty(name)));
        if (*out)
            return 0;
    }
    KVDebugLog(L"GetVariableMacroChar failed:%ls", OrEmpty(name));
    // With both the output pointer and the engine present, this line is reached only after a
    // failed allocation, hence kNoMemory.
    return out ? (engine ? kNoMemory : kNoEngine) : kInvalidArgument;
}

std::wstring GetVariableMacroChar(const std::wstring& name)
{
    CScriptEngine* engine = GetScriptEngine();
    // A missing engine gives an empty string here, which the caller cannot tell from an empty
    // value; the overload above returns a code for that.
    return engine ? engine->Variables().GetString(name) : std::wstring();
}

DWORD GetVariableMacroInt(const wchar_t* name)
{
    CScriptEngine* engine = GetScriptEngine();
    // A missing engine reads as 0, the same as a variable holding 0.
    return engine ? engine->Variables().GetUInt(OrEmpty(name)) : 0;
}

bool SetVariableMacroInt(const wchar_t* name, int number)
{
    CScriptEngine* engine = GetScriptEngine();
    // False also covers the missing engine, in which case nothing is stored.
    return engine ? engine->Variables().SetInt(OrEmpty(name), number) : false;
}

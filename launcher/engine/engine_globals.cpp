// The expansion and variable functions for code outside the engine: they reach the one engine
// through its global pointer and may be called from any thread while the engine exists.
#include <cwchar>

#include "debug_log.h"
#include "macro_expand.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// These values follow the HRESULT layout but travel as unsigned DWORDs, so callers must compare
// with 0 for success; a test for less than 0 would never hold.
constexpr DWORD kInvalidArgument = 0x80070057;
constexpr DWORD kInsufficientBuffer = 0x8007007A;
constexpr DWORD kNoEngine = 0x80004003;
constexpr DWORD kNoMemory = kExpansionNoMemory;

}  // namespace

namespace {

// size counts characters and includes the terminator. With size 4, "abc" fits and gives 0, while
// "abcd" is cut to "abc" and gives kInsufficientBuffer. Whenever the arguments are valid, the
// destination ends up terminated.
DWORD BoundedCopy(wchar_t* destination, size_t size, const std::wstring& text)
{
    if (!destination || size == 0 || size > 0x7FFFFFFF)
        return kInvalidArgument;
    const size_t count = text.size() < size ? text.size() : size - 1;
    wmemcpy(destination, text.c_str(), count);
    destination[count] = L'\0';
    return count == text.size() ? 0 : kInsufficientBuffer;
}

// The block comes from the process heap, so whoever receives it must free it with HeapFree on that
// heap. The extra character, zeroed by HEAP_ZERO_MEMORY, is the terminator, as wmemcpy copies only
// the text. Null means the allocation failed.
wchar_t* HeapCopy(const std::wstring& text)
{
    auto* block = static_cast<wchar_t*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (text.size() + 1) * sizeof(wchar_t)));
    if (block)
        wmemcpy(block, text.c_str(), text.size());
    return block;
}

// Lets callers pass null for a source or name: building a std::wstring from null is undefined, and
// the log lines print the same pointer through %ls.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// The expansion through the one engine, without a log line of its own: each wrapper writes its own.
DWORD ExpandWithEngine(CScriptEngine& engine, const wchar_t* source, std::wstring& text)
{
    return MacroExpander(engine.Variables(), engine.IniCache()).Expand(OrEmpty(source), text);
}

}  // namespace

DWORD MacroExpand(wchar_t* destination, const wchar_t* source, size_t destinationSize)
{
    CScriptEngine* engine = GetScriptEngine();
    DWORD code = kNoEngine;
    if (engine) {
        std::wstring text;
        const DWORD expanded = ExpandWithEngine(*engine, source, text);
        const DWORD copied = BoundedCopy(destination, destinationSize, text);  // empty after a failure
        // The error of the expansion takes precedence over that of the copy, so a short buffer is
        // reported only when the expansion itself succeeded.
        code = expanded ? expanded : copied;
    }
    if (code != 0)
        KVDebugLog(L"MacroExpand failed:%08x:%ls", static_cast<unsigned>(code), OrEmpty(source));
    return code;
}

// The out pointer is cleared before anything can fail, so with a valid out the caller sees either
// an owned copy or null together with an error code.
DWORD MacroExpandEx(wchar_t** out, const wchar_t* source)
{
    CScriptEngine* engine = GetScriptEngine();
    DWORD code = kNoEngine;
    if (out) {
        *out = nullptr;
        std::wstring text;
        // The engine test comes first: without an engine the assignment is skipped and code keeps
        // kNoEngine.
        if (engine && (code = ExpandWithEngine(*engine, source, text)) == 0) {
            *out = HeapCopy(text);
            code = *out ? 0 : kNoMemory;
        }
    } else {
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
    if (record) {
        *record = ExpandedText{nullptr, 0};
        std::wstring text;
        if (engine && (code = ExpandWithEngine(*engine, source, text)) == 0) {
            record->buffer = HeapCopy(text);
            // The length includes the terminator: "abc" gives 4, an empty text 1. A length of 0
            // occurs only together with a null buffer.
            record->length = record->buffer ? static_cast<DWORD>(text.size() + 1) : 0;
            code = record->buffer ? 0 : kNoMemory;
        }
    } else {
        code = kInvalidArgument;
    }
    if (code != 0)
        KVDebugLog(L"MacroExpandEx failed:%08x:%ls", static_cast<unsigned>(code), OrEmpty(source));
    return code;
}

DWORD GetVariableMacroChar(wchar_t** out, const wchar_t* name)
{
    CScriptEngine* engine = GetScriptEngine();
    if (out && engine) {
        *out = HeapCopy(engine->Variables().GetString(OrEmpty(name)));
        if (*out)
            return 0;
    }
    KVDebugLog(L"GetVariableMacroChar failed:%ls", OrEmpty(name));
    // The code is worked out after the fact: a missing out pointer is named first, then a missing
    // engine, and what remains is a failed allocation.
    return out ? (engine ? kNoMemory : kNoEngine) : kInvalidArgument;
}

std::wstring GetVariableMacroChar(const std::wstring& name)
{
    CScriptEngine* engine = GetScriptEngine();
    return engine ? engine->Variables().GetString(name) : std::wstring();
}

// A return of 0 may mean that there is no engine, so it cannot be told from a variable that holds
// 0.
DWORD GetVariableMacroInt(const wchar_t* name)
{
    CScriptEngine* engine = GetScriptEngine();
    return engine ? engine->Variables().GetUInt(OrEmpty(name)) : 0;
}

// False is also the answer when no engine exists; nothing is stored then.
bool SetVariableMacroInt(const wchar_t* name, int number)
{
    CScriptEngine* engine = GetScriptEngine();
    return engine ? engine->Variables().SetInt(OrEmpty(name), number) : false;
}

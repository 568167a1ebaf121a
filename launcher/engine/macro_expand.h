// Value expansion: INI references between backquotes, then registry references between "@",
// then variable references between "%". Unresolvable references stay as written.
#pragma once
#include <windows.h>
#include <string>

#include "ini_tokenizer.h"

class CIniCache;
class KV4VARMACRO;

// The longest text an expansion may produce, far above what any real script needs: variables
// that double each other level by level would otherwise ask for hundreds of megabytes.
constexpr size_t kMaxExpansionChars = 4 * 1024 * 1024;

// Failure codes of an expansion (and of the wrappers below).
constexpr DWORD kExpansionTooLong = 0x8007007A;
constexpr DWORD kExpansionNoMemory = 0x8007000E;

// One expansion over a variable store and an INI cache. With maskSecrets the values of secret
// variables are replaced by a mask (texts bound for the debug log).
class MacroExpander {
public:
    MacroExpander(KV4VARMACRO& variables, CIniCache& cache, bool maskSecrets = false)
        : variables_(variables), cache_(cache), maskSecrets_(maskSecrets) {}
    // 0 and the expanded text; kExpansionTooLong when the result would pass kMaxExpansionChars,
    // kExpansionNoMemory when memory ran out, and out left empty. Throws nothing.
    DWORD Expand(const std::wstring& text, std::wstring& out) const noexcept;

private:
    // The passes throw when the text grows past the limit; Expand turns that into its code.
    std::wstring ExpandAll(const std::wstring& text) const;
    std::wstring ExpandIniMacros(const std::wstring& text) const;
    std::wstring ExpandRegistryMacros(const std::wstring& text) const;
    std::wstring ExpandVariableMacros(const std::wstring& text) const;
    // The parts of a reference split at ";", each expanded on its own.
    ValueList ExpandedParts(const std::wstring& reference) const;

    KV4VARMACRO& variables_;
    CIniCache& cache_;
    bool maskSecrets_;
};

// Escapes of a value read by an INI reference: "\n" a line feed, "\x" the character x.
std::wstring ExpandEscapes(const std::wstring& value);

constexpr wchar_t kSecretMask[] = L"********";

// A process-heap copy of an expansion and its length in characters including the NUL.
struct ExpandedText {
    wchar_t* buffer;
    DWORD length;
};

// Functions for code outside the engine; they use the one engine and return 0 or a failure code
// (0x80070057 bad size, 0x8007007A result cut or too long, 0x8007000E no memory, 0x80004003 no
// engine). A failed expansion gives no value: an empty destination, a null block.
DWORD MacroExpand(wchar_t* destination, const wchar_t* source, size_t destinationSize);
DWORD MacroExpandEx(wchar_t** out, const wchar_t* source);  // caller frees *out with HeapFree
DWORD MacroExpandEx(const wchar_t* source, ExpandedText* record);
// The variable's value (an unknown name is entered empty) as a process-heap copy.
DWORD GetVariableMacroChar(wchar_t** out, const wchar_t* name);
std::wstring GetVariableMacroChar(const std::wstring& name);
DWORD GetVariableMacroInt(const wchar_t* name);
bool SetVariableMacroInt(const wchar_t* name, int number);

// KV4VARMACRO: the script variables shared by the engine thread, the interface thread and the
// download threads; names are upper-cased, values are texts, numbers are written as "%d".
#pragma once
#include <windows.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lock.h"

class KV4VARMACRO {
public:
    KV4VARMACRO();
    virtual ~KV4VARMACRO();
    KV4VARMACRO(const KV4VARMACRO&) = delete;
    KV4VARMACRO& operator=(const KV4VARMACRO&) = delete;

    bool IsDefined(const std::wstring& name) const;
    // Reading an unknown name enters it with the empty value.
    std::wstring GetString(const std::wstring& name);
    DWORD GetUInt(const std::wstring& name);
    int GetInt(const std::wstring& name);
    bool SetString(const std::wstring& name, const std::wstring& value);
    bool SetInt(const std::wstring& name, int number);
    // Removes the variable (LET, DECRYPT and URLENCODE without a value).
    void Delete(const std::wstring& name);
    // Value of a defined name without entering an unknown one; false when undefined.
    bool Lookup(const std::wstring& name, std::wstring& value) const;

    // Secret variables (the proxy password and DECRYPT results) are masked in the debug log and
    // left out of the rerun file.
    void MarkSecret(const std::wstring& name);
    bool IsSecret(const std::wstring& name) const;

    using Entries = std::vector<std::pair<std::wstring, std::wstring>>;
    using EntryFilter = std::function<bool(const std::wstring& name, const std::wstring& value)>;

    // Writes every variable but the secrets into the section; saved, when given, receives the
    // entries that fit into the section (names upper-cased, values as stored).
    bool SaveSection(const std::wstring& section, const std::wstring& file, Entries* saved = nullptr) const;
    // Replaces the store by the section; a missing file or section leaves the store unchanged.
    // With a filter, only the entries it accepts are taken; rejected receives the others' names.
    bool LoadSection(const std::wstring& file, const std::wstring& section, const EntryFilter& accept = {},
                     std::vector<std::wstring>* rejected = nullptr);

    size_t Count() const;

private:
    // One in-process lock around every access. A critical section rather than a kernel mutex:
    // under Wine each mutex wait is a server round trip, and expansion takes the lock per reference.
    mutable lock::CriticalSection lock_;
    std::map<std::wstring, std::wstring> variables_;
    std::set<std::wstring> secrets_;
};

// The rerun-file escapes of a value.
std::wstring EscapeRerunValue(const std::wstring& value);
std::wstring UnescapeRerunValue(const std::wstring& text);

// The run time's unsigned conversion in base 0 (decimal, 0x hexadecimal, leading 0 octal).
DWORD ToUInt(const std::wstring& text);

// The variable store. One unnamed mutex guards the table; every operation holds it for its own
// duration only, so expansion on one thread never blocks the store for long.
#include "variables.h"

#include <cwchar>
#include <vector>

#include "ini_cache.h"
#include "path_helpers.h"
#include "string_helpers.h"
#include "win_handles.h"

namespace {

constexpr wchar_t kProxyPasswordVariable[] = L"PXPSD";
constexpr size_t kSectionChars = 262144;  // 512 KB of section text
constexpr size_t kPathChars = 260;

// A trailing backslash written as "\\" would sit right before the closing quote, where the INI
// tokenizer reads it as an escaped quote; it is written as "\B" instead.
constexpr wchar_t kTrailingBackslashEscape = L'B';

}  // namespace

DWORD ToUInt(const std::wstring& text)
{
    return static_cast<DWORD>(wcstoul(text.c_str(), nullptr, 0));
}

KV4VARMACRO::KV4VARMACRO() = default;

KV4VARMACRO::~KV4VARMACRO() = default;

bool KV4VARMACRO::IsDefined(const std::wstring& name) const
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    return variables_.count(upper) != 0;
}

bool KV4VARMACRO::Lookup(const std::wstring& name, std::wstring& value) const
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    auto it = variables_.find(upper);
    if (it == variables_.end())
        return false;
    value = it->second;
    return true;
}

std::wstring KV4VARMACRO::GetString(const std::wstring& name)
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    return variables_[upper];
}

DWORD KV4VARMACRO::GetUInt(const std::wstring& name)
{
    return ToUInt(GetString(name));
}

int KV4VARMACRO::GetInt(const std::wstring& name)
{
    return static_cast<int>(ToUInt(GetString(name)));
}

bool KV4VARMACRO::SetString(const std::wstring& name, const std::wstring& value)
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    variables_[upper] = value;
    return true;
}

bool KV4VARMACRO::SetInt(const std::wstring& name, int number)
{
    wchar_t text[32];
    swprintf(text, 32, L"%d", number);
    return SetString(name, text);
}

void KV4VARMACRO::Delete(const std::wstring& name)
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    variables_.erase(upper);
}

void KV4VARMACRO::MarkSecret(const std::wstring& name)
{
    const std::wstring upper = ToUpperString(name);
    lock::Guard guard(lock_);
    secrets_.insert(upper);
}

bool KV4VARMACRO::IsSecret(const std::wstring& name) const
{
    const std::wstring upper = ToUpperString(name);
    if (upper == kProxyPasswordVariable)
        return true;
    lock::Guard guard(lock_);
    return secrets_.count(upper) != 0;
}

size_t KV4VARMACRO::Count() const
{
    lock::Guard guard(lock_);
    return variables_.size();
}

std::wstring EscapeRerunValue(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else if (c == L'\\' && i + 1 == value.size())
            out += std::wstring(L"\\") + kTrailingBackslashEscape;
        else if (c == L'\\')
            out += L"\\\\";
        else
            out += c;
    }
    return out;
}

std::wstring UnescapeRerunValue(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            break;  // a backslash at the very end is dropped
        const wchar_t c = text[i];
        if (c == L'n')
            out += L'\n';
        else if (c == L'r')
            out += L'\r';
        else if (c == kTrailingBackslashEscape)
            out += L'\\';
        else
            out += c;
    }
    return out;
}

namespace {

// A value with a double quote goes between single quotes. When it holds a single quote as well,
// each one is written as backslash-quote, which the INI tokenizer reads back as the quote itself;
// otherwise the token would end at it. The tokenizer takes a backslash before anything else as it
// stands, so the escape pairs before such a quote ("\\" included) reach the unescape unchanged.
std::wstring FormatRerunEntry(const std::wstring& name, const std::wstring& value)
{
    const std::wstring escaped = EscapeRerunValue(value);
    if (escaped.find(L'"') == std::wstring::npos)
        return name + L"=\"" + escaped + L"\"";
    std::wstring quoted = name + L"='";
    for (const wchar_t c : escaped) {
        if (c == L'\'')
            quoted += L'\\';
        quoted += c;
    }
    return quoted + L"'";
}

bool FolderOf(const std::wstring& file, std::wstring& folder)
{
    if (file.empty() || file.size() >= kPathChars)
        return false;
    const size_t slash = file.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0)
        return false;
    folder = file.substr(0, slash);
    return true;
}

// The profile functions keep the encoding of an existing file but create new files in the ANSI
// code page, which the loader cannot read: a missing file is created as UTF-16 first.
bool EnsureUtf16File(const std::wstring& file)
{
    win::UniqueFile handle(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return GetLastError() == ERROR_FILE_EXISTS;
    const wchar_t mark = 0xFEFF;
    DWORD written = 0;
    return WriteFile(handle.get(), &mark, sizeof mark, &written, nullptr) && written == sizeof mark;
}

}  // namespace

bool KV4VARMACRO::SaveSection(const std::wstring& section, const std::wstring& file, Entries* saved) const
{
    std::wstring folder;
    if (!FolderOf(file, folder))
        return false;
    std::vector<wchar_t> block;
    try {
        block.assign(kSectionChars, L'\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    wchar_t* position = block.data();
    size_t room = kSectionChars - 1;  // the list's final NUL
    {
        lock::Guard guard(lock_);
        for (const auto& [name, value] : variables_) {
            if (name.empty() || name == kProxyPasswordVariable || secrets_.count(name))
                continue;
            const std::wstring entry = FormatRerunEntry(name, value);
            if (AppendMultiSzEntry(position, room, entry.c_str()) && saved)
                saved->emplace_back(name, value);
        }
    }
    *position = L'\0';
    if (!CreateDirectoryTree(folder) || !EnsureUtf16File(file))
        return false;
    return WritePrivateProfileSectionW(section.c_str(), block.data(), file.c_str()) != FALSE;
}

bool KV4VARMACRO::LoadSection(const std::wstring& file, const std::wstring& section, const EntryFilter& accept,
                              std::vector<std::wstring>* rejected)
{
    CIniCache fresh;
    std::vector<IniLine> lines;
    if (!fresh.GetSection(file, section, lines))
        return false;  // the earlier store stays: a broken rerun file must not empty it
    std::map<std::wstring, std::wstring> loaded;
    for (const IniLine& line : lines) {
        const std::wstring value = line.values.empty() ? std::wstring() : line.values.front();
        const std::wstring name = ToUpperString(line.key);
        const std::wstring unescaped = UnescapeRerunValue(value);
        if (accept && !accept(name, unescaped)) {
            if (rejected)
                rejected->push_back(name);
            continue;
        }
        loaded[name] = unescaped;
    }
    lock::Guard guard(lock_);
    variables_.swap(loaded);
    secrets_.clear();
    return true;
}

// CIniCache reads a script file whole on the first access, parses it in place and keeps the
// result for the rest of the run. Section and key look-ups ignore the case of A-Z only, and the
// first match wins: sections in code-unit order of their exact names, keys in file order.
#include "ini_cache.h"

#include <cwchar>
#include <new>

#include "debug_log.h"
#include "win_handles.h"

namespace {

// Scripts are small; a bigger file is not a script and would only cost memory.
constexpr LONGLONG kMaxFileBytes = 64LL * 1024 * 1024;

std::wstring Fold(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return folded;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// The file's characters, NUL-terminated; false when it cannot be opened, sized or read.
bool ReadWholeFile(const std::wstring& path, std::vector<wchar_t>& chars)
{
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > kMaxFileBytes)
        return false;
    const DWORD bytes = static_cast<DWORD>(size.QuadPart);
    // Room for every byte, a NUL after the last whole character and one spare.
    chars.assign(bytes / sizeof(wchar_t) + 2, L'\0');
    BYTE* target = reinterpret_cast<BYTE*>(chars.data());
    DWORD done = 0;
    while (done < bytes) {
        DWORD read = 0;
        if (!ReadFile(file.get(), target + done, bytes - done, &read, nullptr))
            return false;
        if (read == 0)
            break;
        done += read;
    }
    if (done != bytes)
        return false;
    chars[bytes / sizeof(wchar_t)] = L'\0';  // an odd last byte is not part of a character
    return true;
}

}  // namespace

struct CIniCache::Section {
    std::vector<IniLine> lines;
    std::unordered_map<std::wstring, size_t> firstLineByKey;  // folded key -> index of its first line
};

struct CIniCache::FileEntry {
    std::wstring path;
    std::map<std::wstring, Section> sections;
    std::unordered_map<std::wstring, const Section*> firstSectionByName;  // folded name -> first in order
};

namespace {

// Log lines of a parse are written after the lock is released, so a slow log (a message box)
// never holds up the other threads' reads.
void WriteLog(const std::vector<std::wstring>& lines)
{
    for (const std::wstring& line : lines)
        KVDebugLog(line.c_str());
}

}  // namespace

namespace {

// Splits the text of one file into sections (the in-place walk of the file's lines).
class FileParser {
public:
    FileParser(CIniCache::FileEntry& entry, std::vector<std::wstring>& log) : entry_(entry), log_(log) {}

    void Parse(std::vector<wchar_t>& chars)
    {
        wchar_t* text = chars.data();
        const size_t count = chars.size() - 2;
        size_t end = 0;
        for (; end < count && text[end] != L'\0'; ++end) {
            if (text[end] == L'\r' || text[end] == L'\n')
                text[end] = L'\0';
        }
        text[end] = L'\0';
        size_t pos = (end > 0 && (text[0] == 0xFEFF || text[0] == 0xFFFE)) ? 1 : 0;
        while (pos < end) {
            if (text[pos] == L'\0') {
                ++pos;
                continue;
            }
            const size_t length = wcslen(text + pos);
            HandleLine(text + pos);
            pos += length;
        }
        CloseSection();
        IndexSections();
    }

private:
    void HandleLine(const wchar_t* line)
    {
        const wchar_t* p = SkipBlanks(line);
        while (*p == L'[') {
            p = OpenSection(p + 1);
            if (p == nullptr)
                return;
            p = SkipBlanks(p);
        }
        if (*p == L'\0' || !inSection_ || *p == L';')
            return;
        IniLine parsed;
        SplitKeyValue(p, parsed.values, parsed.key);
        lines_.push_back(std::move(parsed));
    }

    // Starts the section named after "["; returns the rest of the header line, or NULL.
    const wchar_t* OpenSection(const wchar_t* nameStart)
    {
        CloseSection();
        const wchar_t* close = wcschr(nameStart, L']');
        const size_t length = close ? static_cast<size_t>(close - nameStart) : wcslen(nameStart);
        name_.assign(nameStart, length);
        inSection_ = !name_.empty();
        return close ? close + 1 : nullptr;
    }

    void CloseSection()
    {
        if (!inSection_)
            return;
        inSection_ = false;
        auto inserted = entry_.sections.emplace(name_, CIniCache::Section());
        if (!inserted.second) {
            log_.push_back(L"[" + name_ + L"] is multiple definition in " + entry_.path);
            lines_.clear();
            return;
        }
        CIniCache::Section& section = inserted.first->second;
        section.lines = std::move(lines_);
        lines_.clear();
        for (size_t i = 0; i < section.lines.size(); ++i)
            section.firstLineByKey.emplace(Fold(section.lines[i].key), i);
    }

    void IndexSections()
    {
        for (const auto& section : entry_.sections)
            entry_.firstSectionByName.emplace(Fold(section.first), &section.second);
    }

    CIniCache::FileEntry& entry_;
    std::vector<std::wstring>& log_;
    bool inSection_ = false;
    std::wstring name_;
    std::vector<IniLine> lines_;
};

}  // namespace

CIniCache::CIniCache()
{
    Clear();
}

CIniCache::~CIniCache() = default;

void CIniCache::Clear()
{
    lock::Guard guard(lock_);
    files_.clear();
}

const CIniCache::FileEntry* CIniCache::FindOrParseFile(const std::wstring& file)
{
    const std::wstring folded = Fold(file);
    for (const auto& entry : files_) {
        if (Fold(entry.first) == folded)
            return entry.second.get();
    }
    auto entry = std::make_unique<FileEntry>();
    entry->path = file;
    if (!ParseFile(file, *entry))
        return nullptr;
    const FileEntry* result = entry.get();
    files_.emplace(file, std::move(entry));
    return result;
}

// Reads the file whole and fills the entry's section table; false leaves no entry behind, so
// the next access tries again.
bool CIniCache::ParseFile(const std::wstring& path, FileEntry& entry)
{
    try {
        std::vector<wchar_t> chars;
        if (!ReadWholeFile(path, chars))
            return false;
        FileParser(entry, pendingLog_).Parse(chars);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const IniLine* CIniCache::FindLine(const std::wstring& file, const std::wstring& section, const std::wstring& key)
{
    const Section* found = FindSection(file, section);
    if (found == nullptr)
        return nullptr;
    auto line = found->firstLineByKey.find(Fold(key));
    return line == found->firstLineByKey.end() ? nullptr : &found->lines[line->second];
}

const CIniCache::Section* CIniCache::FindSection(const std::wstring& file, const std::wstring& section)
{
    const FileEntry* entry = FindOrParseFile(file);
    if (entry == nullptr)
        return nullptr;
    auto found = entry->firstSectionByName.find(Fold(section));
    return found == entry->firstSectionByName.end() ? nullptr : found->second;
}

// Called under the lock.
std::vector<std::wstring> CIniCache::TakeLog()
{
    std::vector<std::wstring> lines;
    lines.swap(pendingLog_);
    return lines;
}

bool CIniCache::KeyExists(const std::wstring& file, const std::wstring& section, const std::wstring& key)
{
    bool exists = false;
    std::vector<std::wstring> log;
    {
        lock::Guard guard(lock_);
        exists = FindLine(file, section, key) != nullptr;
        log = TakeLog();
    }
    WriteLog(log);
    return exists;
}

std::wstring CIniCache::GetString(const std::wstring& file, const std::wstring& section, const std::wstring& key)
{
    std::wstring value;
    std::vector<std::wstring> log;
    {
        lock::Guard guard(lock_);
        const IniLine* line = FindLine(file, section, key);
        if (line != nullptr && !line->values.empty())
            value = line->values.front();
        log = TakeLog();
    }
    WriteLog(log);
    return value;
}

int CIniCache::GetValues(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                         ValueList& out)
{
    bool found = false;
    std::vector<std::wstring> log;
    {
        lock::Guard guard(lock_);
        const IniLine* line = FindLine(file, section, key);
        if (line != nullptr) {
            out = line->values;
            found = true;
        }
        log = TakeLog();
    }
    WriteLog(log);
    return found ? static_cast<int>(out.size()) : 0;
}

DWORD CIniCache::GetUInt(const std::wstring& file, const std::wstring& section, const std::wstring& key)
{
    return wcstoul(GetString(file, section, key).c_str(), nullptr, 0);
}

int CIniCache::GetIntList(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                          std::vector<int>& out)
{
    ValueList values;
    if (GetValues(file, section, key, values) == 0)
        return 0;
    out.clear();
    for (const std::wstring& value : values)
        out.push_back(static_cast<int>(wcstoul(value.c_str(), nullptr, 0)));
    return static_cast<int>(out.size());
}

bool CIniCache::GetSection(const std::wstring& file, const std::wstring& section, std::vector<IniLine>& out)
{
    bool found = false;
    std::vector<std::wstring> log;
    {
        lock::Guard guard(lock_);
        const Section* lines = FindSection(file, section);
        if (lines != nullptr) {
            out = lines->lines;
            found = true;
        }
        log = TakeLog();
    }
    WriteLog(log);
    return found;
}

// QalvoDevice stand-in. All entry points use the C calling convention.
//
// The INI file named by the environment variable QALVODEVICE_STANDIN drives it:
//   [Capabilities]  EntryN=<mask>|<text>   entries returned by PDGetCapabilities for a
//                                           requested mask that shares a bit with <mask>
//   [Results]       GetCapabilities=<int>   result of PDGetCapabilities (0 when absent)
//                   SetConfiguration=<int>  result of PDSetConfiguration (0 when absent)
// and it records into the same file:
//   [Queries]       Count, QueryN=<mask low word>
//   [Writes]        Count, WriteN=<connection type>|<printer>|<retry>|<link>|<item count>,
//                   WriteN.M=<mask low word>|<text>
//   [Releases]      Count (lists handed back through PDReleaseIString)
#include <windows.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One text with its 64-bit mask split into halves. In lists from PDGetCapabilities the text is
// heap memory that PDReleaseIString frees; in PDSetConfiguration it stays the caller's.
struct Item {
    wchar_t* text;
    uint32_t maskLow;
    uint32_t maskHigh;
};

// The fields of the caller's 556-byte connection record that the stand-in records.
struct ConnectionView {
    // PDSetConfiguration lays this struct over the caller's memory with a cast, so the order and
    // width of the fields must not change, including those that are never read here.
    uint32_t connection;
    wchar_t address[256];
    void* cancelCheck;
    void* cancelContext;
    uint32_t transportValue;
    uint32_t scopeId;
    uint32_t retryCount;
    uint32_t link;
};

// Gives an empty path when the variable is unset or its value does not fit. It is read again for
// each INI access, so a changed variable takes effect at once.
std::wstring ConfigPath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"QALVODEVICE_STANDIN", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? path : L"";
}

int ReadInt(const wchar_t* section, const wchar_t* key)
{
    return static_cast<int>(GetPrivateProfileIntW(section, key, 0, ConfigPath().c_str()));
}

void WriteText(const wchar_t* section, const std::wstring& key, const std::wstring& value)
{
    WritePrivateProfileStringW(section, key.c_str(), value.c_str(), ConfigPath().c_str());
}

// Numbers start at 1, since a missing Count reads as 0. The counter lives in the INI file, so
// numbering goes on across processes until the file is changed.
int NextCount(const wchar_t* section)
{
    const int count = ReadInt(section, L"Count") + 1;
    WriteText(section, L"Count", std::to_wstring(count));
    return count;
}

std::vector<std::wstring> SectionLines(const wchar_t* section)
{
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD length =
        GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), ConfigPath().c_str());
    std::vector<std::wstring> lines;
    // The section arrives as strings that each end in a null: for "A=1" and "B=2", i goes from 0
    // to 4 to 8.
    for (DWORD i = 0; i < length;) {
        std::wstring line(&buffer[i]);
        i += static_cast<DWORD>(line.size()) + 1;
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// calloc zeroes the extra character, which serves as the terminator. The result is null when
// memory runs out and must be released with free.
wchar_t* Duplicate(const std::wstring& text)
{
    auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    if (copy)
        text.copy(copy, text.size());
    return copy;
}

}  // namespace

extern "C" {

// These entry points return 0 and write nothing through their pointers, so a caller gets no data
// from them.
int PDQuerySupportService(void*, void*) { return 0; }
int PDReleaseSupportService(void*) { return 0; }
int PDGetMacAddress(void*, void*) { return 0; }
int PDReleaseMacAddress(void*) { return 0; }
int PDGetConfiguration(void*, Item*, int) { return 0; }
int PDGetDeviceUniqueId(void*, void*) { return 0; }

int PDGetCapabilities(void*, uint64_t* mask, Item** list, int* count)
{
    if (!mask || !list || !count)
        return 6;
    // The query is recorded before the configured result is looked up, so calls told to fail are
    // recorded too. Calls with a null argument have already left and are not counted.
    const int query = NextCount(L"Queries");
    WriteText(L"Queries", L"Query" + std::to_wstring(query), std::to_wstring(static_cast<uint32_t>(*mask)));
    if (const int result = ReadInt(L"Results", L"GetCapabilities"); result != 0)
        return result;
    std::vector<Item> entries;
    for (const std::wstring& line : SectionLines(L"Capabilities")) {
        // When there is no equals sign, the search for the bar starts at npos and fails as well,
        // so malformed lines are skipped.
        const size_t equals = line.find(L'=');
        const size_t bar = line.find(L'|', equals);
        if (equals == std::wstring::npos || bar == std::wstring::npos)
            continue;
        // The mask is decimal. "Entry1=6|Duplex" has bits 2 and 4, so a request for 2 returns
        // "Duplex" and a request for 8 does not. Only the first bar splits, so the text may
        // contain more.
        const uint64_t entryMask = _wcstoui64(line.substr(equals + 1, bar - equals - 1).c_str(), nullptr, 10);
        if ((entryMask & *mask) == 0)
            continue;
        entries.push_back({Duplicate(line.substr(bar + 1)), static_cast<uint32_t>(entryMask),
                           static_cast<uint32_t>(entryMask >> 32)});
    }
    *count = static_cast<int>(entries.size());
    *list = static_cast<Item*>(std::calloc(entries.size() + 1, sizeof(Item)));
    // The array has one spare zeroed item, so even a result with no matches is a real allocation
    // that the caller hands back.
    for (size_t i = 0; i < entries.size(); ++i)
        (*list)[i] = entries[i];
    return 0;
}

// The count must be the one PDGetCapabilities gave, as it decides how many texts are freed. A null
// list is refused and not counted as a release.
int PDReleaseIString(Item* list, int count)
{
    if (!list)
        return 6;
    for (int i = 0; i < count; ++i)
        std::free(list[i].text);
    std::free(list);
    NextCount(L"Releases");
    return 0;
}

int PDSetConfiguration(void* conf, Item* list, int count)
{
    if (!conf || !list || count <= 0)
        return 6;
    const auto* view = static_cast<const ConnectionView*>(conf);
    const int write = NextCount(L"Writes");
    const std::wstring key = L"Write" + std::to_wstring(write);
    WriteText(L"Writes", key,
              std::to_wstring(view->connection) + L"|" + view->address + L"|" + std::to_wstring(view->retryCount) +
                  L"|" + std::to_wstring(view->link) + L"|" + std::to_wstring(count));
    // Items are numbered from 1 under their write: the second item of the third write is Write3.2.
    // A null text is recorded as "(null)".
    for (int i = 0; i < count; ++i)
        WriteText(L"Writes", key + L"." + std::to_wstring(i + 1),
                  std::to_wstring(list[i].maskLow) + L"|" + (list[i].text ? list[i].text : L"(null)"));
    // The result is read last, so a write that is told to fail has still been recorded in full.
    return ReadInt(L"Results", L"SetConfiguration");
}

}  // extern "C"

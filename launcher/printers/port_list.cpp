/*
 * Turns the spooler's ports into single strings that carry both name and description, filters and
 * sorts them, and takes them apart again for the dialog. The quote put in by BuildPortList is the
 * contract between the functions: PortNameOf cuts at the first one and DisplayTextOf removes it.
 * Indices from PreselectedPort refer to the list's current order, so sorting has to come first.
 */
#include "port_list.h"

#include <windows.h>

#include <algorithm>

#include "spooler.h"

namespace {

constexpr size_t kMaxEntry = 256;
// The name is upper-cased before the search, so these marks must be upper case themselves. They
// match anywhere in the name: "usb001" is hidden by "USB".
const wchar_t* const kHiddenPortMarks[] = {L"USB", L"BVXR1394", L"SHRFAX"};

bool ContainsNoCase(const std::wstring& text, const wchar_t* part)
{
    std::wstring upper = text;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper.find(part) != std::wstring::npos;
}

bool IsHiddenPort(const std::wstring& name)
{
    return std::any_of(std::begin(kHiddenPortMarks), std::end(kHiddenPortMarks),
                       [&](const wchar_t* mark) { return ContainsNoCase(name, mark); });
}

bool IsLptEntry(const std::wstring& entry)
{
    return entry.compare(0, 3, L"LPT") == 0;
}

}  // namespace

PortList BuildPortList(const std::vector<PortInfo>& ports)
{
    PortList list;
    for (const PortInfo& port : ports) {
        if (IsHiddenPort(port.name))
            continue;
        // Port "LPT1:" with description "Printer Port" becomes LPT1:"  (Printer Port), 22
        // characters, which makes longest 23 if no entry is longer.
        std::wstring entry = port.name + L"\"  (" + port.description + L")";
        if (entry.size() > kMaxEntry)
            return PortList();
        // The length has to be taken before the entry is moved into the list.
        list.longest = std::max(list.longest, entry.size());
        list.entries.push_back(std::move(entry));
    }
    list.longest += 1;
    return list;
}

void SortPortList(PortList& list)
{
    // The partition puts the LPT entries in front, so each group can be sorted by itself. Digits
    // compare as characters: "LPT10:" comes before "LPT1:" because '0' is less than ':'.
    std::stable_partition(list.entries.begin(), list.entries.end(), IsLptEntry);
    const auto firstOther = std::find_if_not(list.entries.begin(), list.entries.end(), IsLptEntry);
    std::sort(list.entries.begin(), firstOther);
    std::sort(firstOther, list.entries.end());
}

std::vector<PortInfo> EnumLocalPorts()
{
    std::vector<PortInfo> ports;
    SpoolerLibrary spooler;
    DWORD count = 0;
    const std::vector<BYTE> buffer = spooler.LocalPorts(count);
    // The structures and the strings they point to are read while the buffer is alive; ports
    // receives copies, with null pointers turned into empty texts.
    const PORT_INFO_2W* infos = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        ports.push_back({infos[i].pPortName ? infos[i].pPortName : L"",
                         infos[i].pDescription ? infos[i].pDescription : L""});
    return ports;
}

PortList EnumPrinterPorts()
{
    PortList list = BuildPortList(EnumLocalPorts());
    SortPortList(list);
    return list;
}

std::wstring PortNameOf(const std::wstring& entry)
{
    const size_t quote = entry.find(L'"');
    return quote == std::wstring::npos ? std::wstring() : entry.substr(0, quote);
}

std::wstring DisplayTextOf(const std::wstring& entry)
{
    const size_t quote = entry.find(L'"');
    if (quote == std::wstring::npos || quote == 0)
        return std::wstring();
    return entry.substr(0, quote) + entry.substr(quote + 1);
}

size_t PreselectedPort(const PortList& list)
{
    // The wanted name is the outer loop, so "LPT1:" wins even when "FILE:" stands earlier. The
    // fallback 0 is also returned for an empty list, where it is no valid index.
    for (const wchar_t* wanted : {L"LPT1:", L"FILE:"})
        for (size_t i = 0; i < list.entries.size(); ++i)
            if (_wcsicmp(PortNameOf(list.entries[i]).c_str(), wanted) == 0)
                return i;
    return 0;
}

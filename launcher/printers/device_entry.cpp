/*
 * Filters the hardware ids of INF model lines and matches present devices against them.
 * MatchDetectedDevice records each hit in the entry's found flag, and AllDevicesDetected later
 * reads those flags to tell whether every list has a hit.
 */
#include "device_entry.h"

#include <windows.h>

#include <algorithm>

#include "newer_api.h"

namespace {

constexpr wchar_t kNetworkLinkPrefix[] = L"BRIVANE_XRLINK";

bool SameId(const std::wstring& a, const std::wstring& b)
{
    // Ordinal comparison ignores case without locale rules, so ids match the same way under every
    // user language.
    return newer::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                       static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool IsNetworkLinkId(const std::wstring& id)
{
    // Case-sensitive on purpose: the maker writes the prefix in capitals only.
    return id.compare(0, wcslen(kNetworkLinkPrefix), kNetworkLinkPrefix) == 0;
}

std::vector<std::wstring> DeviceIdsOf(const std::vector<std::wstring>& lineIds)
{
    std::vector<std::wstring> ids;
    std::copy_if(lineIds.begin(), lineIds.end(), std::back_inserter(ids),
                 [](const std::wstring& id) { return !IsNetworkLinkId(id); });
    return ids;
}

DeviceEntry* MatchDetectedDevice(const std::vector<std::wstring>& deviceIds, std::vector<DeviceList>& lists)
{
    // The device's own id order decides first: a hit on its first id in the last list beats a hit
    // on its second id in the first list.
    for (const std::wstring& deviceId : deviceIds)
        for (DeviceList& list : lists)
            for (DeviceEntry& entry : list)
                for (const std::wstring& id : entry.hardwareIds)
                    if (SameId(deviceId, id)) {
                        entry.found = true;
                        return &entry;
                    }
    return nullptr;
}

bool AllDevicesDetected(const std::vector<DeviceList>& lists)
{
    // all_of is true for an empty range, so without this test no lists at all would count as
    // detected.
    if (lists.empty())
        return false;
    return std::all_of(lists.begin(), lists.end(), [](const DeviceList& list) {
        return std::any_of(list.begin(), list.end(), [](const DeviceEntry& entry) { return entry.found; });
    });
}

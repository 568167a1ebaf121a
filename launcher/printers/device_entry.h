// The model lines of a driver INF with their hardware ids, and how a present device is matched
// against them.
#pragma once
#include <string>
#include <vector>

// One model line of an INF models section.
struct DeviceEntry {
    std::wstring modelName;
    std::wstring deviceType;  // "PRINTER" or "FAX"; empty when read for a driver update
    bool found = false;       // set once a present device carried one of the ids
    std::vector<std::wstring> hardwareIds;
};

// The entries of one INF, in the order of its models section.
using DeviceList = std::vector<DeviceEntry>;

// True for ids of the maker's network link: those devices are not found through the device tree.
bool IsNetworkLinkId(const std::wstring& id);
// The line's ids in order, without the network-link ids.
std::vector<std::wstring> DeviceIdsOf(const std::vector<std::wstring>& lineIds);

// The first entry (device id order, then list order, then entry order, then id order) whose id
// equals one of the device's ids without regard to case; its found flag is set. Null when none.
DeviceEntry* MatchDetectedDevice(const std::vector<std::wstring>& deviceIds, std::vector<DeviceList>& lists);
// True when there are lists and every one of them has an entry that was found.
bool AllDevicesDetected(const std::vector<DeviceList>& lists);

// The per-device tree below the suite registry store, kept in memory across an uninstall and
// written back after the install.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace suite {

inline constexpr wchar_t kInstalledDeviceKey[] = L"Software\\Brivane\\ZORVIK\\InstalledDevice";

struct InstalledDeviceSerial {
    std::wstring keyName;
    int sendInfoAgree = 0;
    std::wstring date;
};

struct InstalledDevice {
    std::wstring keyName;
    std::wstring deviceName;
    std::wstring enqType;
    std::wstring dispWarning;
    std::vector<std::shared_ptr<InstalledDeviceSerial>> serials;
};

using InstalledDeviceSnapshot = std::vector<std::shared_ptr<InstalledDevice>>;

InstalledDeviceSnapshot& Snapshot();  // the process-wide snapshot
void LoadInstalledDevices();
void SaveInstalledDevices();
void WriteNewDeviceDefaults(int mode);
std::wstring FormatLocalTimestamp();

}  // namespace suite

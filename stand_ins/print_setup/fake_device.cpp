/*
 * Creates and removes root-enumerated device nodes through SetupAPI, and local printer ports
 * through the spooler. A new device is built in an empty device set of its own, registered, and
 * only then given its port name. Removal and the name lookup keep no state from that:
 * ForEachDevice walks the installed devices again and picks them out by instance id. Both port
 * functions differ only in the command they pass to XcvPortCommand.
 */
#include "fake_device.h"

#include <setupapi.h>
#include <cfgmgr32.h>
#include <winspool.h>

namespace printsetup {
namespace {

// Owns a device information set and destroys it on every way out of a function. Copying is deleted
// because two owners would destroy the same set twice. A failed creation is held as
// INVALID_HANDLE_VALUE, so callers check valid() first.
class DeviceSet {
public:
    explicit DeviceSet(HDEVINFO set) : set_(set) {}
    ~DeviceSet()
    {
        if (valid())
            SetupDiDestroyDeviceInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return set_; }

private:
    HDEVINFO set_;
};

std::wstring InstanceId(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    return SetupDiGetDeviceInstanceIdW(set, &device, id, MAX_DEVICE_ID_LEN + 1, nullptr) ? std::wstring(id)
                                                                                        : std::wstring();
}

// Builds the REG_MULTI_SZ form: each item ends in a null and one more null ends the list. "A" and
// "BC" become A 0 B C 0 0, six characters.
std::vector<wchar_t> MultiSz(const std::vector<std::wstring>& items)
{
    std::vector<wchar_t> list;
    for (const std::wstring& item : items) {
        list.insert(list.end(), item.begin(), item.end());
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

bool SetPortName(HDEVINFO set, SP_DEVINFO_DATA& device, const std::wstring& portName)
{
    // The hardware key can only be created for a registered device. Failure comes back as
    // INVALID_HANDLE_VALUE, not as null.
    HKEY key = SetupDiCreateDevRegKeyW(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE)
        return false;
    const LONG status = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                                       static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Calls visit for every device of the prefix (present or not) whose instance id passes the test.
template <typename Test, typename Visit>
int ForEachDevice(Test test, Visit visit)
{
    // DIGCF_PRESENT is left out on purpose, as it would hide nodes whose device is absent.
    DeviceSet set(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
    if (!set.valid())
        return 0;
    int count = 0;
    // SetupAPI rejects the record unless its size field is filled in first.
    SP_DEVINFO_DATA device = {sizeof device};
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set.get(), i, &device); ++i)
        if (test(InstanceId(set.get(), device))) {
            visit(set.get(), device);
            ++count;
        }
    return count;
}

// Sends one command to the local port monitor. The call has two outcomes: sent says whether it was
// delivered, status is the monitor's own answer, and both must be good. A port that already exists
// counts as success, so adding it twice returns true.
bool XcvPortCommand(const wchar_t* command, const std::wstring& name)
{
    HANDLE monitor = nullptr;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(L",XcvMonitor Local Port"), &monitor, &access))
        return false;
    DWORD needed = 0, status = 0;
    const BOOL sent = XcvDataW(monitor, command, reinterpret_cast<BYTE*>(const_cast<wchar_t*>(name.c_str())),
                               static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status);
    ClosePrinter(monitor);
    return sent && (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS);
}

}  // namespace

std::wstring AddFakeDevice(const GUID& deviceClass, const std::wstring& base,
                           const std::vector<std::wstring>& hardwareIds, const std::wstring& portName)
{
    DeviceSet set(SetupDiCreateDeviceInfoList(&deviceClass, nullptr));
    if (!set.valid())
        return L"";
    SP_DEVINFO_DATA device = {sizeof device};
    const std::vector<wchar_t> ids = MultiSz(hardwareIds);
    // The order matters: the node gets a generated id below ROOT\base, then its hardware ids, and
    // registration comes last. Until then the device lives only in the set and goes away with it,
    // so these failures need no cleanup.
    if (!SetupDiCreateDeviceInfoW(set.get(), base.c_str(), &deviceClass, nullptr, nullptr, DICD_GENERATE_ID, &device) ||
        !SetupDiSetDeviceRegistryPropertyW(set.get(), &device, SPDRP_HARDWAREID,
                                           reinterpret_cast<const BYTE*>(ids.data()),
                                           static_cast<DWORD>(ids.size() * sizeof(wchar_t))) ||
        !SetupDiRegisterDeviceInfo(set.get(), &device, 0, nullptr, nullptr, nullptr))
        return L"";
    const std::wstring instanceId = InstanceId(set.get(), device);
    if (!portName.empty() && !SetPortName(set.get(), device, portName)) {
        // A registered device outlives the set, so it has to be removed explicitly here.
        SetupDiRemoveDevice(set.get(), &device);
        return L"";
    }
    return instanceId;
}

bool RemoveFakeDevice(const std::wstring& instanceId)
{
    bool removed = false;
    ForEachDevice([&](const std::wstring& id) { return _wcsicmp(id.c_str(), instanceId.c_str()) == 0; },
                  [&](HDEVINFO set, SP_DEVINFO_DATA& device) { removed = SetupDiRemoveDevice(set, &device) != FALSE; });
    return removed;
}

int RemoveFakeDevices(const std::wstring& base)
{
    // The closing backslash keeps base "KV" from also matching ROOT\KV2\0000.
    const std::wstring prefix = L"ROOT\\" + base + L"\\";
    return ForEachDevice([&](const std::wstring& id) { return _wcsnicmp(id.c_str(), prefix.c_str(), prefix.size()) == 0; },
                         [](HDEVINFO set, SP_DEVINFO_DATA& device) { SetupDiRemoveDevice(set, &device); });
}

std::wstring FakeDeviceFriendlyName(const std::wstring& instanceId)
{
    std::wstring name;
    ForEachDevice([&](const std::wstring& id) { return _wcsicmp(id.c_str(), instanceId.c_str()) == 0; },
                  [&](HDEVINFO set, SP_DEVINFO_DATA& device) {
                      wchar_t text[512] = {};
                      // Offering two bytes less than the buffer, 1022 of 1024, keeps the last
                      // character zero, so the text is terminated even if the stored value is not.
                      if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                            reinterpret_cast<BYTE*>(text), sizeof text - 2, nullptr))
                          name = text;
                  });
    return name;
}

bool AddLocalPort(const std::wstring& name)
{
    return XcvPortCommand(L"AddPort", name);
}

bool DeleteLocalPort(const std::wstring& name)
{
    return XcvPortCommand(L"DeletePort", name);
}

}  // namespace printsetup

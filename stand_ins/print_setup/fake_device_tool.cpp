// Test devices from the command line (for trying the detection by hand under Wine):
//   kv_fake_device add printer|image|disk|hid <base> <port> <hardware id>...   prints the instance id;
//                  a printer's port is added to the spooler when it is not there yet
//   kv_fake_device remove <instance id>
//   kv_fake_device removeall <base>
//   kv_fake_device arrive          broadcasts a device-node arrival as the system does
#include <windows.h>
#include <dbt.h>
#include <devguid.h>

#include <cstdio>
#include <cwchar>

#include "fake_device.h"

namespace {

struct ClassName {
    const wchar_t* name;
    const GUID* guid;
};

const ClassName kClasses[] = {{L"printer", &GUID_DEVCLASS_PRINTER},
                              {L"image", &GUID_DEVCLASS_IMAGE},
                              {L"disk", &GUID_DEVCLASS_DISKDRIVE},
                              {L"hid", &GUID_DEVCLASS_HIDCLASS}};

const GUID* ClassByName(const wchar_t* name)
{
    for (const ClassName& entry : kClasses)
        if (_wcsicmp(entry.name, name) == 0)
            return entry.guid;
    return nullptr;
}

// Windows sends the arrival to every top-level window; the broadcast carries the record along.
int BroadcastArrival()
{
    DEV_BROADCAST_DEVNODE node = {sizeof node, DBT_DEVTYP_DEVNODE, 0, 1};
    DWORD recipients = BSM_APPLICATIONS;
    const long sent = BroadcastSystemMessageW(BSF_IGNORECURRENTTASK | BSF_FORCEIFHUNG, &recipients, WM_DEVICECHANGE,
                                              DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&node));
    return sent > 0 ? 0 : 1;
}

// A plugged-in USB printer gets its port from the system's port monitor; without it the queue of
// the printer could not be put anywhere.
int AddDevice(const GUID& deviceClass, const wchar_t* base, const wchar_t* port,
              const std::vector<std::wstring>& hardwareIds)
{
    if (deviceClass == GUID_DEVCLASS_PRINTER && *port && !printsetup::AddLocalPort(port)) {
        fwprintf(stderr, L"adding the port %ls failed\n", port);
        return 1;
    }
    const std::wstring id = printsetup::AddFakeDevice(deviceClass, base, hardwareIds, port);
    if (id.empty()) {
        fwprintf(stderr, L"adding the device failed: %lu\n", GetLastError());
        return 1;
    }
    wprintf(L"%ls\n", id.c_str());
    return 0;
}

int Usage()
{
    fwprintf(stderr, L"usage: kv_fake_device add printer|image|disk|hid <base> <port> <hardware id>...\n"
                     L"       kv_fake_device remove <instance id>\n"
                     L"       kv_fake_device removeall <base>\n"
                     L"       kv_fake_device arrive\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 6 && wcscmp(argv[1], L"add") == 0 && ClassByName(argv[2]))
        return AddDevice(*ClassByName(argv[2]), argv[3], argv[4], std::vector<std::wstring>(argv + 5, argv + argc));
    if (argc == 3 && wcscmp(argv[1], L"remove") == 0)
        return printsetup::RemoveFakeDevice(argv[2]) ? 0 : 1;
    if (argc == 3 && wcscmp(argv[1], L"removeall") == 0) {
        wprintf(L"%d\n", printsetup::RemoveFakeDevices(argv[2]));
        return 0;
    }
    if (argc == 2 && wcscmp(argv[1], L"arrive") == 0)
        return BroadcastArrival();
    return Usage();
}

// Device changes at the main window: the USB interface notification that the printer detection
// waits for, the device-node ring that carries arrivals to the engine thread, and the removal of
// the source medium, which closes the launcher or waits until the medium is back.
#include "device_arrival.h"

#include <dbt.h>
#include <cstddef>
#include <cstring>
#include <new>

#include "ctrl_table.h"
#include "debug_log.h"
#include "engine_bridge.h"
#include "engine_protocol.h"
#include "focus_keys.h"
#include "machine_table.h"
#include "medium_watch.h"
#include "os_family.h"
#include "shell_state.h"

namespace shell {
namespace {

const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

LRESULT OnDeviceArrival(HWND window, const DEV_BROADCAST_HDR* header)
{
    ShellState& s = Shell();
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        KVDebugLog(L"DBT_DEVTYP_DEVICEINTERFACE = %d", ++s.deviceInterfaceCount);
        const auto* interfaceArrival = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
        if (header->dbch_size >= offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name))
            LogDeviceGuid(interfaceArrival->dbcc_classguid);
        if (s.arming == 0)
            return 1;
        s.arming = 0;
        HWND animation = GetAnimationCtrlWindow();
        if (animation) {
            KVDebugLog(L"SEND SCR_TO_VIEW_ANIMETION_CTRL = %d", 0);
            PostMessageW(animation, SCR_TO_VIEW_ANIMETION_CTRL, 0, 0);
            engine::SetVarInt(L"DETECTWARNINGFLAG", 0);
            engine::SetVarInt(L"DETECTDEVICEFLAG", 1);
            // Each posted redraw has its own name: a second arrival before the first redraw is
            // handled must not change the pane the first one redraws.
            s.queuedPaneRedraws.push_back(engine::Expand(L"%DEVNODES_REDRAW_PAIN%").substr(0, 259));
            if (!PostMessageW(window, WM_SCRIPT_REDRAWPAIN, 0, REDRAWPAIN_QUEUED))
                s.queuedPaneRedraws.pop_back();
            engine::PostEvent(L"DETECTDEVICE_EVENT", nullptr);
            return 1;
        }
        return BROADCAST_QUERY_DENY;
    }
    if (header->dbch_devicetype == DBT_DEVTYP_DEVNODE) {
        if (!s.deviceRing) {
            s.deviceRing.reset(new (std::nothrow) std::array<DeviceSlot, 10>());
            if (!s.deviceRing)
                return 0;
        }
        DeviceSlot& slot = (*s.deviceRing)[s.deviceRingNext];
        memcpy(&slot, header, sizeof(slot));
        if (engine::Running())
            PostThreadMessageW(engine::ThreadId(), WM_ENGINE_DEVICECHANGE, 0x8000, reinterpret_cast<LPARAM>(&slot));
        s.deviceRingNext = (s.deviceRingNext + 1) % 10;
        return 1;
    }
    return BROADCAST_QUERY_DENY;
}

bool SourceMediumPresent()
{
    const ShellState& s = Shell();
    const UINT driveType = s.sourceVolume.root.size() == 3 ? GetDriveTypeW(s.sourceVolume.root.c_str())
                                                             : DRIVE_UNKNOWN;
    return IsSourceMediumPresent(s.sourceVolume, s.iniPath, driveType,
                                 [](const std::wstring& line) { KVDebugLog(line.c_str()); });
}

// Network and removable sources end the launcher when their own drive goes; any other source
// (a CD-ROM above all) makes the launcher wait until the same medium is back.
LRESULT OnDeviceRemoval(HWND window, const DEV_BROADCAST_HDR* header)
{
    ShellState& s = Shell();
    if (!s.ejectWatch)
        return 0;
    if (SourceMediumWaitRunning())
        return 1;
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return 0;
    const DWORD mask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
    if (s.sourceVolume.driveKind == 1 || s.sourceVolume.driveKind == 2) {
        if (mask == s.sourceVolume.unitMask && mask != 0)
            SendMessageW(window, WM_CLOSE, 0, 0);
        return 1;
    }
    if (!(mask & s.sourceVolume.unitMask))
        return 0;
    MediumWaitHost host;
    host.text = s.ejectTexts[0];
    host.caption = s.ejectTexts[1];
    host.present = SourceMediumPresent;
    host.animation = RunScreenAnimation;
    host.flushInput = FlushInputMessages;
    WaitForSourceMedium(host);
    return 1;
}

}  // namespace

void RegisterUsbNotification(HWND window)
{
    ShellState& s = Shell();
    if (GetOsFamily() != 5)
        return;
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kUsbDeviceInterface;
    s.deviceNotify = Machine().registerDeviceNotification(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

LRESULT OnDeviceChange(HWND window, WPARAM event, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (event == DBT_DEVICEARRIVAL && header)
        return OnDeviceArrival(window, header);
    if (event == DBT_DEVICEREMOVECOMPLETE)
        return OnDeviceRemoval(window, header);
    return 0;
}

void UnregisterUsbNotification()
{
    ShellState& s = Shell();
    if (s.deviceNotify)
        Machine().unregisterDeviceNotification(s.deviceNotify);
    s.deviceNotify = nullptr;
}

}  // namespace shell

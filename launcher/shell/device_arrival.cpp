// Device changes at the main window: the USB interface notification that the printer detection
// waits for, the device-node ring that carries arrivals to the engine thread, and the removal of
// the source medium, which closes the launcher or waits until the medium is back.
#include "device_arrival.h"

#include <dbt.h>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "ctrl_table.h"
#include "debug_log.h"
#include "engine_bridge.h"
#include "engine_protocol.h"
#include "focus_keys.h"
#include "machine_table.h"
#include "medium_watch.h"
#include "os_family.h"
#include "resume_state.h"
#include "source_folder.h"

namespace shell {
namespace {

const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// A device-node arrival as the engine thread reads it.
struct DeviceSlot {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
    DWORD devnode;
};

struct DeviceWatch {
    int arming = 0;
    int interfaceCount = 0;
    std::unique_ptr<std::array<DeviceSlot, 10>> ring;
    int ringNext = 0;
    std::deque<std::wstring> queuedPaneRedraws;  // names of the redraws a device arrival posted
    HDEVNOTIFY notify = nullptr;
    bool removalWatch = false;
    std::wstring removalTexts[2];  // text and caption of the wait for the medium
};

DeviceWatch& Watch()
{
    static DeviceWatch watch;
    return watch;
}

LRESULT OnDeviceArrival(HWND window, const DEV_BROADCAST_HDR* header)
{
    DeviceWatch& s = Watch();
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        KVDebugLog(L"DBT_DEVTYP_DEVICEINTERFACE = %d", ++s.interfaceCount);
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
            bridge::SetVarInt(L"DETECTWARNINGFLAG", 0);
            bridge::SetVarInt(L"DETECTDEVICEFLAG", 1);
            // Each posted redraw has its own name: a second arrival before the first redraw is
            // handled must not change the pane the first one redraws.
            s.queuedPaneRedraws.push_back(bridge::Expand(L"%DEVNODES_REDRAW_PAIN%").substr(0, 259));
            if (!PostMessageW(window, WM_SCRIPT_REDRAWPAIN, 0, REDRAWPAIN_QUEUED))
                s.queuedPaneRedraws.pop_back();
            bridge::PostEvent(L"DETECTDEVICE_EVENT", nullptr);
            return 1;
        }
        return BROADCAST_QUERY_DENY;
    }
    if (header->dbch_devicetype == DBT_DEVTYP_DEVNODE) {
        if (!s.ring) {
            s.ring.reset(new (std::nothrow) std::array<DeviceSlot, 10>());
            if (!s.ring)
                return 0;
        }
        DeviceSlot& slot = (*s.ring)[s.ringNext];
        memcpy(&slot, header, sizeof(slot));
        if (bridge::Running())
            PostThreadMessageW(bridge::ThreadId(), WM_ENGINE_DEVICECHANGE, 0x8000, reinterpret_cast<LPARAM>(&slot));
        s.ringNext = (s.ringNext + 1) % 10;
        return 1;
    }
    return BROADCAST_QUERY_DENY;
}

bool SourceMediumPresent()
{
    const SourceVolume& volume = SourceVolumeOfStart();
    const UINT driveType = volume.root.size() == 3 ? GetDriveTypeW(volume.root.c_str()) : DRIVE_UNKNOWN;
    return IsSourceMediumPresent(volume, LauncherIniPath(), driveType,
                                 [](const std::wstring& line) { KVDebugLog(line.c_str()); });
}

// Network and removable sources end the launcher when their own drive goes; any other source
// (a CD-ROM above all) makes the launcher wait until the same medium is back.
LRESULT OnDeviceRemoval(HWND window, const DEV_BROADCAST_HDR* header)
{
    const DeviceWatch& s = Watch();
    const SourceVolume& volume = SourceVolumeOfStart();
    if (!s.removalWatch)
        return 0;
    if (SourceMediumWaitRunning())
        return 1;
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return 0;
    const DWORD mask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
    if (volume.driveKind == 1 || volume.driveKind == 2) {
        if (mask == volume.unitMask && mask != 0)
            SendMessageW(window, WM_CLOSE, 0, 0);
        return 1;
    }
    if (!(mask & volume.unitMask))
        return 0;
    MediumWaitHost host;
    host.text = s.removalTexts[0];
    host.caption = s.removalTexts[1];
    host.present = SourceMediumPresent;
    host.animation = RunScreenAnimation;
    host.flushInput = FlushInputMessages;
    WaitForSourceMedium(host);
    return 1;
}

void RegisterUsbNotification(HWND window)
{
    if (GetOsFamily() != 5)
        return;
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kUsbDeviceInterface;
    Watch().notify = Machine().registerDeviceNotification(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

void ResetDeviceWatch()
{
    Watch() = DeviceWatch();
}

void StartDeviceWatch(HWND window)
{
    RegisterUsbNotification(window);
    Watch().interfaceCount = 0;
    Watch().arming = 0;
}

void StopDeviceWatch()
{
    DeviceWatch& s = Watch();
    if (s.notify)
        Machine().unregisterDeviceNotification(s.notify);
    s.notify = nullptr;
}

void ReleaseDeviceRing()
{
    Watch().ring.reset();
}

void ArmDeviceArrival()
{
    Watch().arming = 1;
}

bool DeviceArrivalArmed()
{
    return Watch().arming != 0;
}

bool TakeQueuedPaneRedraw(std::wstring& pane)
{
    std::deque<std::wstring>& queued = Watch().queuedPaneRedraws;
    if (queued.empty())
        return false;
    pane = std::move(queued.front());
    queued.pop_front();
    return true;
}

void SetMediumRemovalWatch(LPARAM mode)
{
    DeviceWatch& s = Watch();
    if (mode == 0 || mode == 1)
        s.removalWatch = mode == 1;
    const SourceVolume& volume = SourceVolumeOfStart();
    if (volume.unitMask == 0 && volume.label.empty() && !s.removalWatch)
        KVDebugLog(L"Current driveがLogical DriveでないときにOPENが許可されている");
}

void SetMediumWaitTexts(const std::wstring& text, const std::wstring& caption)
{
    Watch().removalTexts[0] = text;
    Watch().removalTexts[1] = caption;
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

}  // namespace shell

// Device changes at the main window: the device arrivals that the printer detection waits for, and
// the removal of the source medium.
#pragma once
#include <windows.h>

#include <string>

namespace shell {

// Nothing registered, nothing armed or queued, the removal watch off without texts.
void ResetDeviceWatch();
// During window creation: the USB device-interface arrivals (NT 5 and later, through the machine
// table), with no arrival counted and none armed.
void StartDeviceWatch(HWND window);
void StopDeviceWatch();
// At exit, once the engine thread has stopped: the ring of device-node arrivals it read from.
void ReleaseDeviceRing();

// WM_VIEW_ARMDEVICEARRIVAL: the next device-interface arrival redraws the screen's pane.
void ArmDeviceArrival();
bool DeviceArrivalArmed();
// The pane a device arrival asked to redraw (WM_SCRIPT_REDRAWPAIN with REDRAWPAIN_QUEUED), oldest
// first; false when none is waiting.
bool TakeQueuedPaneRedraw(std::wstring& pane);

// WM_SCRIPT_EJECTMODE: mode 1 watches for the removal of the source medium, 0 does not, any
// other value keeps the choice; then the texts of the wait for the medium are replaced.
void SetMediumRemovalWatch(LPARAM mode);
void SetMediumWaitTexts(const std::wstring& text, const std::wstring& caption);

// WM_DEVICECHANGE.
LRESULT OnDeviceChange(HWND window, WPARAM event, LPARAM lParam);

}  // namespace shell

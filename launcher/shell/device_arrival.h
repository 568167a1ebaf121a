// Device arrivals at the main window.
#pragma once
#include <windows.h>

namespace shell {

// Registers the window for USB device-interface arrivals (NT 5 and later), through the machine table.
void RegisterUsbNotification(HWND window);
void UnregisterUsbNotification();
// WM_DEVICECHANGE.
LRESULT OnDeviceChange(HWND window, WPARAM event, LPARAM lParam);

}  // namespace shell

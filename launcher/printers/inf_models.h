// Reading the model lines of a driver INF with their hardware ids.
#pragma once
#include <string>

#include "device_entry.h"
#include "inf_decoration.h"

// Appends the model lines of the INF's models section (the manufacturer line of its provider,
// decorated for the running Windows version and the platform) to the list. Needs the Setup-API
// binding. True when at least one line had hardware ids (network-link ids included).
bool ReadInfVersion(const std::wstring& deviceType, const std::wstring& infPath, DeviceList& list,
                    DriverPlatform platform);

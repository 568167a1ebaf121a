// Run-time binding of the Windows setup functions that the printer installation and the
// plug-and-play detection use. Process-wide; used by the engine thread only.
#pragma once
#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

struct SetupApi {
    decltype(&SetupDiGetClassDevsW) getClassDevs = nullptr;
    decltype(&SetupDiEnumDeviceInfo) enumDeviceInfo = nullptr;
    decltype(&SetupDiGetDeviceRegistryPropertyW) getDeviceRegistryProperty = nullptr;
    decltype(&SetupDiOpenDevRegKey) openDevRegKey = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyDeviceInfoList = nullptr;
    decltype(&SetupCloseInfFile) closeInfFile = nullptr;
    decltype(&SetupFindNextLine) findNextLine = nullptr;
    decltype(&SetupGetMultiSzFieldW) getMultiSzField = nullptr;
    decltype(&SetupGetStringFieldW) getStringField = nullptr;
    decltype(&SetupFindFirstLineW) findFirstLine = nullptr;
    decltype(&SetupOpenInfFileW) openInfFile = nullptr;
    CONFIGRET(WINAPI* reenumerateDevNode)(DEVINST node, ULONG flags) = nullptr;  // from CFGMGR32.DLL
};

// Binds setupapi.dll (eleven functions) and CFGMGR32.DLL once; later calls keep the binding. Null
// when setupapi.dll could not be bound. The wait for pending installations is a machine-table
// entry of its own.
const SetupApi* BindSetupApi();
// The binding as it stands (null when unbound), without binding.
const SetupApi* BoundSetupApi();
// Releases both libraries and empties the binding.
void ReleaseSetupApi();

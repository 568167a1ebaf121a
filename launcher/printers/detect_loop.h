// The plug-and-play printer detection that runs the procedure INSTALL_DETECTPRINTER_PROC: it waits
// for the maker's device in the device tree, installs its queues and reports through events.
#pragma once
#include <string>
#include <vector>

#include "device_entry.h"

class CScriptEngine;

// The queue texts the detection keeps between looks.
struct DetectedQueues {
    std::wstring printerName, faxName;
    std::wstring printerModel, faxModel;
    std::wstring printerPort, faxPort;
};

// The procedure runner's entry for INSTALL_DETECTPRINTER_PROC.
std::wstring RunDetectPrinterProc(const std::wstring& iniPath, const std::wstring& procedure, CScriptEngine& engine,
                                  const std::wstring& screenPath, const std::wstring& beginSection);
std::wstring DetectPrinterLoop(CScriptEngine& engine, const std::wstring& iniPath, const std::wstring& procedure);

// Looks at the present devices of the printer, image, disk and HID classes: sets the found flags
// of the entries they match and fills the texts of the matching printer and fax entries. True when
// every list has a found entry.
bool FindDetectedPrinter(std::vector<DeviceList>& lists, DetectedQueues& queues);

// Installing the print and fax queues of the maker's device from the medium's driver INF files
// (ADDPRINTER and the detection loop), and the plug-and-play driver update.
#pragma once
#include <string>

#include "action_dispatch.h"
#include "inf_decoration.h"

class CScriptEngine;

enum class QueueType { Printer = 0, Fax = 1 };

// The platform the drivers are installed for: amd64 when ARCHITECTURE is "x64".
DriverPlatform TargetPlatform(CScriptEngine& engine);

// Installs the queue of the model on the port through the printer set-up interface (or the
// medium's RUNDLL64.EXE on the x64 road). queueName becomes the added queue's name and stays as it
// is when none was added. A printer queue becomes the default printer and FRENDLYNAME, a fax
// queue FAXFRIENDLYNAME.
void InstallPrinterDriver(CScriptEngine& engine, const std::wstring& model, const std::wstring& port,
                          const std::wstring& inf, QueueType type, bool waitDialog, std::wstring& queueName);

// ADDPRINTER: the queues of the parameter section's device sections.
void DoAddPrinter(CScriptEngine& engine, const ActionCall& call);

// Updates the drivers of the present devices for the INFs that INFFILES names.
void UpdatePnpDriver(CScriptEngine& engine);

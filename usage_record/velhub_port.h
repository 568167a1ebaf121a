// Reads the printer's usage data through the maker's port-utility library Velhub.
#pragma once
#include "zorvik_record.h"

// NULL when Velhub cannot be loaded or bound, the port name cannot be converted or the port
// does not open; NEWROM_FAILED when the buffer or a required query fails.
NewRomBuffer* ReadPrinterData(const wchar_t* port);

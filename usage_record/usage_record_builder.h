// Builds the XML usage records: a printer record from the printer's data, or an application
// record around the caller's text. Results come from the global heap (caller frees them).
#pragma once
#include "zorvik_record.h"

char* BuildPrinterRecord(const PLIdataContextW& context, const NewRomBuffer& rom);
char* BuildApplicationRecord(const PLIdataContextW& context, const char* text);

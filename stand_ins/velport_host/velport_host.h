// Stand-in for the port-utility library's side of Velport.dll. All functions use the C calling
// convention (cdecl).
#pragma once
#include "port_function_table.h"

extern "C" {
// Loads the module by file name and fills a 40-byte table through InitVELPORT; 1 on success.
int HostLoadPortModule(const wchar_t* fileName);
// The table filled by the last successful load, or NULL.
const PortFunctionTable* HostPortTable();
// Calls the loaded module's InitVELPORT with the caller's buffer; -1 when nothing is loaded.
int HostInitTable(void* table, unsigned long tableSize);
void HostUnloadPortModule();
}

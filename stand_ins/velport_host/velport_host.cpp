// The port-utility library's use of Velport.dll: load by name, take the table, call entries.
#include "velport_host.h"

namespace {
HMODULE module = nullptr;
InitVELPORTFn init = nullptr;
PortFunctionTable table;
bool filled = false;
}  // namespace

extern "C" int HostLoadPortModule(const wchar_t* fileName)
{
    // Drops the earlier module first, so a failed load leaves no old table visible.
    HostUnloadPortModule();
    module = LoadLibraryW(fileName);
    if (!module)
        return 0;
    init = reinterpret_cast<InitVELPORTFn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "InitVELPORT")));
    // If init refuses, the module stays loaded and HostInitTable can still call it.
    filled = init && init(&table, sizeof(table));
    return filled ? 1 : 0;
}

extern "C" const PortFunctionTable* HostPortTable()
{
    return filled ? &table : nullptr;
}

extern "C" int HostInitTable(void* buffer, unsigned long tableSize)
{
    // Here -1 means that no entry point is loaded; other values come from the module.
    return init ? init(buffer, tableSize) : -1;
}

extern "C" void HostUnloadPortModule()
{
    // Cleared before FreeLibrary because init points into the module's code.
    filled = false;
    init = nullptr;
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

// Library entry: notes the library's own module for its log lines; nothing on detach.
#include <windows.h>

#include "library_module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        tess::setLibraryModule(instance);
    return TRUE;
}

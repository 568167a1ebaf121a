// A tiny library that tells where it was loaded from: built once per place the tests put it
// (system folder, beside the program, planted in the current folder) under one name.
#include <windows.h>

extern "C" const wchar_t* ProbeOrigin()
{
    return PROBE_ORIGIN;
}

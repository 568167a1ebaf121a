// A tiny library that tells where it was loaded from: built twice, once as the copy that
// the tests place in the system folder and once as a planted copy of the same name.
#include <windows.h>

extern "C" const wchar_t* ProbeOrigin()
{
    return PROBE_ORIGIN;
}

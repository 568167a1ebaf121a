// The download engine's waits as a test sets them: the state poll (2000) and the no-progress
// limit (179000); every other wait keeps its length. Installed as the machine table's waitLength.
#pragma once
#include <windows.h>

namespace downloadtest {

inline DWORD g_pollPeriod = 2000;
inline DWORD g_noProgressLimit = 179000;

inline DWORD TestWaitLength(DWORD milliseconds)
{
    if (milliseconds == 2000)
        return g_pollPeriod;
    if (milliseconds == 179000)
        return g_noProgressLimit;
    return milliseconds;
}

}  // namespace downloadtest

/*
 * Sorts the running Windows into a family number, by version and build number without the platform
 * id.
 */
#include "os_family.h"

int GetOsFamily()
{
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info))
        return 0;
#pragma GCC diagnostic pop
    // Windows 9x repeats its version in the build's high word, as in 0x040A0000 for 4.10.
    if (info.dwBuildNumber < 0x4000000)
        return info.dwMajorVersion > 4 ? 5 : 4;
    if (info.dwMajorVersion > 4)
        return 3;
    if (((info.dwBuildNumber >> 24) & 0xFF) != 4)
        return 0;
    if (info.dwMinorVersion < 10)
        return 1;
    return info.dwMinorVersion < 90 ? 2 : 3;
}

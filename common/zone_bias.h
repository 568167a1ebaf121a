// The offset of this process's time zone from UTC as Windows counts it (UTC = local + bias).
#pragma once
#include <windows.h>

// The bias in effect now, in minutes, daylight saving time included; 0 when the zone cannot be
// read. A date written with the local time needs this bias, not the zone's standard one, to name
// the same instant during daylight saving time.
long CurrentZoneBias();

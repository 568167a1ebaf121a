/*
 * Adds the current season's part to the zone's base bias: -60 and a daylight part of -60 give
 * -120.
 */
#include "zone_bias.h"

long CurrentZoneBias()
{
    TIME_ZONE_INFORMATION zone{};
    const DWORD zoneId = GetTimeZoneInformation(&zone);
    if (zoneId == TIME_ZONE_ID_DAYLIGHT)
        return zone.Bias + zone.DaylightBias;
    if (zoneId == TIME_ZONE_ID_STANDARD)
        return zone.Bias + zone.StandardBias;
    return zoneId == TIME_ZONE_ID_INVALID ? 0 : zone.Bias;
}

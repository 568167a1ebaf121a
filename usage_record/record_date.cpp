#include "record_date.h"

#include <cstdio>
#include <cstdlib>

std::string FormatZoneOffset(long biasMinutes)
{
    char sign = biasMinutes <= 0 ? '+' : '-';
    long magnitude = std::labs(biasMinutes);
    char text[16];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, magnitude / 60, magnitude % 60);
    return text;
}

std::string FormatRecordDate(const SYSTEMTIME& local, long biasMinutes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.wYear, local.wMonth, local.wDay,
                  local.wHour, local.wMinute, local.wSecond);
    return text + FormatZoneOffset(biasMinutes);
}

namespace {

// The bias in effect at the moment the zone was read: the standard bias alone would give a
// date one hour off from the local time it is written with during daylight saving time.
long EffectiveBias(const TIME_ZONE_INFORMATION& zone, DWORD zoneId)
{
    if (zoneId == TIME_ZONE_ID_DAYLIGHT)
        return zone.Bias + zone.DaylightBias;
    if (zoneId == TIME_ZONE_ID_STANDARD)
        return zone.Bias + zone.StandardBias;
    return zone.Bias;
}

}  // namespace

std::string CurrentRecordDate()
{
    TIME_ZONE_INFORMATION zone = {};
    DWORD zoneId = GetTimeZoneInformation(&zone);
    SYSTEMTIME local = {};
    GetLocalTime(&local);
    long bias = zoneId == TIME_ZONE_ID_INVALID ? 0 : EffectiveBias(zone, zoneId);
    return FormatRecordDate(local, bias);
}

/*
 * Formats a local time and its offset from UTC as one ISO 8601 text, with CurrentRecordDate
 * supplying the clock and zone bias.
 */
#include "record_date.h"

#include <cstdio>
#include <cstdlib>

#include "zone_bias.h"

std::string FormatZoneOffset(long biasMinutes)
{
    // Bias runs opposite to the offset: -330 gives '+', then 330 / 60 = 5 and 330 % 60 = 30, so
    // "+05:30"; zero counts as '+'.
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

std::string CurrentRecordDate()
{
    SYSTEMTIME local = {};
    GetLocalTime(&local);
    return FormatRecordDate(local, CurrentZoneBias());
}

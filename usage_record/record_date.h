// The Date text of a usage record: local time with the zone's offset from UTC.
#pragma once
#include <windows.h>
#include <string>

// "+hh:mm" / "-hh:mm" for a bias in minutes as Windows counts it (UTC = local + bias).
std::string FormatZoneOffset(long biasMinutes);
std::string FormatRecordDate(const SYSTEMTIME& local, long biasMinutes);
// Now, in the zone of this process; the offset includes daylight saving time when it is in
// effect, so the text always names the same instant as the local time it shows.
std::string CurrentRecordDate();

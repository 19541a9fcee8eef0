// `Util`: times and dates. Local time is that of the device's zone.
#pragma once

#include <cstdint>
#include <string>

#include "base/date_time.h"

namespace torvane::Util {

// Unix time in milliseconds.
int64_t GetTime();
// The Unix time of that day's midnight at UTC+8, on every device. OverflowException when it does not fit.
int GetTimeStamp(int year, int month, int day);
// Noon of the day before the local date `days` ago, in milliseconds, counted as if the local clock showed UTC.
int64_t DayZeroTime(int days);

// A Unix time as local text, by the offset that the zone had in 1970. A time of 0 means "none" and gives a fixed date.
std::string GetDateTime(int timeStamp);   // 2024年3月9日
std::string GetDateTime2(int timeStamp);  // 3月9日8时5分
std::string GetDateTime3(int timeStamp);  // 03-09 08:05
std::string GetDateTime4(int timeStamp);  // 2024-03-09 08:05:07
std::string GetDateTime5(int timeStamp);  // 2024-3-9

// Puts "0" before a text of one character.
std::string GetTimeStrint(const std::string& str);
// The local time now: 2024-3-9 8:05:07
std::string GetTimeString();

DateTime SystemDateTimeNow();
DateTime SystemDateTimeUtcNow();
inline int SystemDateTimeNowYear() { return SystemDateTimeNow().Year(); }
inline int SystemDateTimeNowMonth() { return SystemDateTimeNow().Month(); }
inline int SystemDateTimeNowDay() { return SystemDateTimeNow().Day(); }
inline int SystemDateTimeNowHour() { return SystemDateTimeNow().Hour(); }
inline int SystemDateTimeNowMinute() { return SystemDateTimeNow().Minute(); }
inline int SystemDateTimeNowSecond() { return SystemDateTimeNow().Second(); }

}  // namespace torvane::Util

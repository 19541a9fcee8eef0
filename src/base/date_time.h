#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace torvane {

// A plain calendar time: a date and a time of day, with no zone.
class DateTime {
public:
    DateTime() = default;
    // ArgumentOutOfRangeException unless the fields name a moment of the years 1 to 9999.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // Microseconds after 1970-01-01 00:00 on the same calendar.
    static DateTime FromUnixMicroseconds(int64_t microseconds);
    // That moment of UTC on the clock of the device's time zone.
    DateTime ToLocalTime() const;

    int64_t UnixMicroseconds() const { return microseconds; }
    int64_t UnixMilliseconds() const;
    int64_t UnixSeconds() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    DateTime Date() const;

    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;

    // "2024-03-10 15:04:05".
    std::string ToString() const;

    auto operator<=>(const DateTime&) const = default;

private:
    int64_t microseconds = 0;
};

}  // namespace torvane

#include "base/date_time.h"

#include <fmt/core.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "base/errors.h"

namespace torvane {
namespace {

using namespace std::chrono;
using Moment = sys_time<std::chrono::microseconds>;

constexpr Moment Earliest = sys_days(year(1) / January / 1);
constexpr Moment End = sys_days(year(10000) / January / 1);

[[noreturn]] void OutOfRange() { throw ArgumentOutOfRangeException("The date is not a moment of the years 1 to 9999"); }

Moment MomentOf(const DateTime& time) { return Moment(std::chrono::microseconds(time.UnixMicroseconds())); }
year_month_day DayOf(const DateTime& time) { return floor<days>(MomentOf(time)); }
auto ClockOf(const DateTime& time) { return hh_mm_ss(MomentOf(time) - floor<days>(MomentOf(time))); }

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    const year_month_day date = std::chrono::year(year) / month / day;
    if (!within(year, 1, 9999) || !within(month, 1, 12) || !within(day, 1, 31) || !date.ok() || !within(hour, 0, 23) ||
        !within(minute, 0, 59) || !within(second, 0, 59)) {
        OutOfRange();
    }
    microseconds = Moment(sys_days(date) + hours(hour) + minutes(minute) + seconds(second)).time_since_epoch().count();
}

DateTime DateTime::FromUnixMicroseconds(int64_t microseconds) {
    DateTime time;
    time.microseconds = microseconds;
    if (MomentOf(time) < Earliest || MomentOf(time) >= End) OutOfRange();
    return time;
}

DateTime DateTime::ToLocalTime() const {
    const std::time_t moment = UnixSeconds();
    std::tm local{};
    localtime_r(&moment, &local);
    return AddSeconds(static_cast<double>(local.tm_gmtoff));
}

int64_t DateTime::UnixMilliseconds() const { return floor<milliseconds>(MomentOf(*this)).time_since_epoch().count(); }
int64_t DateTime::UnixSeconds() const { return floor<seconds>(MomentOf(*this)).time_since_epoch().count(); }

int DateTime::Year() const { return static_cast<int>(DayOf(*this).year()); }
int DateTime::Month() const { return static_cast<unsigned>(DayOf(*this).month()); }
int DateTime::Day() const { return static_cast<unsigned>(DayOf(*this).day()); }
int DateTime::Hour() const { return ClockOf(*this).hours().count(); }
int DateTime::Minute() const { return ClockOf(*this).minutes().count(); }
int DateTime::Second() const { return ClockOf(*this).seconds().count(); }
int DateTime::Millisecond() const { return ClockOf(*this).subseconds().count() / 1000; }
DateTime DateTime::Date() const { return DateTime(Year(), Month(), Day()); }

DateTime DateTime::AddSeconds(double seconds) const {
    if (!(std::abs(seconds) < duration<double>(End - Earliest).count())) OutOfRange();
    return FromUnixMicroseconds(microseconds + std::llround(seconds * 1e6));
}

DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86400); }

std::string DateTime::ToString() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", Year(), Month(), Day(), Hour(), Minute(), Second());
}

}  // namespace torvane

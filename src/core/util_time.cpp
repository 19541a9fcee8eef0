/*
 * Turns Unix seconds and the current clock into local text, and dates into Unix seconds. The
 * `GetDateTime` family differs only in layout and in the fixed text for 0; `SpellStamp` does the
 * conversion for them and `Spell` the formatting.
 */
#include "core/util_time.h"

#include <fmt/core.h>

#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "engine/scene/clock.h"

namespace torvane::Util {
namespace {

// The layout's places 0 to 5 are the year, month, day, hour, minute and second.
using Layout = fmt::format_string<int, int, int, int, int, int>;

// All six places are passed whatever the layout, which picks by number and may leave some out.
std::string Spell(Layout layout, const DateTime& time) {
    return fmt::format(layout, time.Year(), time.Month(), time.Day(), time.Hour(), time.Minute(), time.Second());
}

std::string SpellStamp(Layout layout, int timeStamp, const char* whenZero) {
    // Each moment at the offset in force then: summer time, and zones whose offset has changed since 1970.
    if (timeStamp == 0) return whenZero;
    // Widened before multiplying, since microseconds overflow an `int` after 2147 seconds.
    return Spell(layout, DateTime::FromUnixMicroseconds(int64_t{timeStamp} * 1'000'000).ToLocalTime());
}

}  // namespace

int64_t GetTime() { return Time::UtcNow().UnixMilliseconds(); }

int GetTimeStamp(int year, int month, int day) {
    // Subtracting 08:00 on 1 January 1970 moves midnight to UTC+8: 2 January 1970 gives 86400 -
    // 28800 = 57600. The last date that fits is 19 January 2038.
    const int64_t seconds = DateTime(year, month, day).UnixSeconds() - DateTime(1970, 1, 1, 8).UnixSeconds();
    if (!std::in_range<int>(seconds)) throw OverflowException("The date does not fit a 32-bit time stamp");
    return static_cast<int>(seconds);
}

// On 10 March, 0 gives noon of 9 March and 1 gives noon of 8 March.
int64_t DayZeroTime(int days) { return Time::LocalNow().Date().AddDays(-0.5 - days).UnixMilliseconds(); }

std::string GetDateTime(int timeStamp) { return SpellStamp("{0}年{1}月{2}日", timeStamp, "2019年10月1日"); }
std::string GetDateTime2(int timeStamp) { return SpellStamp("{1}月{2}日{3}时{4}分", timeStamp, "10月1日0时0分"); }
std::string GetDateTime3(int timeStamp) { return SpellStamp("{1:02}-{2:02} {3:02}:{4:02}", timeStamp, "10-1 0:0"); }
std::string GetDateTime4(int timeStamp) {
    return SpellStamp("{0}-{1:02}-{2:02} {3:02}:{4:02}:{5:02}", timeStamp, "2019-10-1 0:0:0");
}
std::string GetDateTime5(int timeStamp) { return SpellStamp("{0}-{1}-{2}", timeStamp, "2019-10-1"); }

// The length is in UTF-16 units: "5" becomes "05", while "12" and empty text stay.
std::string GetTimeStrint(const std::string& str) { return Utf16Length(str) == 1 ? "0" + str : str; }
std::string GetTimeString() { return Spell("{0}-{1}-{2} {3}:{4:02}:{5:02}", Time::LocalNow()); }

DateTime SystemDateTimeNow() { return Time::LocalNow(); }
DateTime SystemDateTimeUtcNow() { return Time::UtcNow(); }

}  // namespace torvane::Util

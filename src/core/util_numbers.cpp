/*
 * Converts numbers between `int`, script values and text in a few bases, and throws for input that
 * does not fit. Text goes through `ReadDigits`, except in `Float`, which also takes fractions.
 * `Int` narrows what `Long` returns, so rounding and parsing follow one set of rules for both.
 */
#include "core/util_numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "engine/scene/random.h"

namespace torvane::Util {
namespace {

void RequireBase(int base) {
    if (base != 2 && base != 8 && base != 10 && base != 16) throw ArgumentException("The base must be 2, 8, 10 or 16");
}

[[noreturn]] void NotANumber() { throw FormatException("The text is not a number of the expected form"); }
[[noreturn]] void TooLarge() { throw OverflowException("The number does not fit"); }

template <class T>
T ReadDigits(std::string_view text, int base) {
    // `from_chars` takes no plus sign, so one is dropped. In "+-5" it stays, or the text would be
    // read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end is checked before overflow, so a huge number with a stray letter behind it counts as
    // malformed. Empty text lands here too.
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) NotANumber();
    if (error != std::errc()) TooLarge();
    return value;
}

}  // namespace

std::string ConvertToString(int num, int type) {
    RequireBase(type);
    if (type == 10) return std::to_string(num);
    // 32 characters are just enough for the longest case, a negative number in base 2.
    std::array<char, 32> digits;
    return {digits.data(), std::to_chars(digits.begin(), digits.end(), static_cast<uint32_t>(num), type).ptr};
}

int StringToInt(std::string_view num, int type) {
    RequireBase(type);
    // The other bases are read unsigned, so "ffffffff" in base 16 gives -1, while a minus sign is
    // refused.
    return type == 10 ? ReadDigits<int>(num, type) : static_cast<int>(ReadDigits<uint32_t>(num, type));
}

int GetIntHigh16Bit(int num) { return num >> 16; }
// The cast carries the sign of bit 15: 65535 gives -1.
int GetIntLow16Bit(int num) { return static_cast<int16_t>(num); }
int Merge(int a, int b) { return static_cast<int>((static_cast<uint32_t>(a) << 16) + GetIntLow16Bit(b)); }

int Int(const Convertible& o) {
    const int64_t value = Long(o);
    // The check follows the rounding: 2147483647.4 fits, but 2147483647.5 becomes 2147483648 and
    // is refused.
    if (!std::in_range<int>(value)) TooLarge();
    return static_cast<int>(value);
}

int64_t Long(const Convertible& o) {
    if (const auto* whole = std::get_if<int64_t>(&o)) return *whole;
    if (const auto* flag = std::get_if<bool>(&o)) return *flag;
    if (const auto* text = std::get_if<std::string>(&o)) return ReadDigits<int64_t>(Trim(*text), 10);
    if (const auto* real = std::get_if<double>(&o)) {
        // Written as a negated range so that NaN fails it as well. The upper bound is exclusive
        // because 2^63 is one more than the largest `int64_t`.
        if (!(*real >= -0x1p63 && *real < 0x1p63)) TooLarge();
        return std::llrint(*real);
    }
    return 0;
}

float Float(const Convertible& o) {
    std::optional<double> value;
    if (const auto* text = std::get_if<std::string>(&o)) {
        value = ParseNumber(*text);
    } else {
        value = std::holds_alternative<double>(o) ? std::get<double>(o) : static_cast<double>(Long(o));
    }
    if (!value) NotANumber();
    // For example, 0.125 becomes 12.5, then 12 by the tie rule, then 0.12.
    return static_cast<float>(std::nearbyint(static_cast<float>(*value) * 100.0) / 100);
}

int RandomInt(int min, int max) { return Random::Range(min, max); }
float RandomFloat(float min, float max) { return Random::Range(min, max); }

std::string GetFormatNumber(int num) { return std::to_string(num) + ".0"; }

}  // namespace torvane::Util

// `Util`: numbers and their conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace torvane::Util {

// The base is 2, 8, 10 or 16 (ArgumentException for another). Outside base 10 a negative number is its 32-bit two's
// complement. Reading raises FormatException for a bad digit and OverflowException for too many.
std::string ConvertToString(int num, int type);
int StringToInt(std::string_view num, int type);

// The two halves of a number, each with its own sign, and back.
int GetIntHigh16Bit(int num);
int GetIntLow16Bit(int num);
int Merge(int a, int b);

// Whatever a script may hold a number in. Nothing counts as 0 and true as 1.
using Convertible = std::variant<std::monostate, bool, int64_t, double, std::string>;

// Fractions go to the nearest whole number, ties to the even one. FormatException for a text that is no such number,
// OverflowException for a number that does not fit.
int Int(const Convertible& o);
int64_t Long(const Convertible& o);
// Rounded to two decimals in the same way.
float Float(const Convertible& o);

// `max` itself can be drawn only as a float.
int RandomInt(int min, int max);
float RandomFloat(float min, float max);

// "5.0" for 5.
std::string GetFormatNumber(int num);

}  // namespace torvane::Util

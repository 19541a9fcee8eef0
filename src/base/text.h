// Text is UTF-8. Lengths and offsets that scripts or stored names depend on count UTF-16 units; a cut never splits a
// character. Nothing here depends on the locale.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace torvane {

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsValidUtf8(std::string_view text);
// The bytes as text; FormatException when they are not UTF-8.
std::string DecodeUtf8Strict(ByteView bytes);
// The bytes as text, with U+FFFD in place of each invalid sequence.
std::string DecodeUtf8(ByteView bytes);
std::string_view WithoutByteOrderMark(std::string_view text);

// Conversions never fail: an invalid sequence or a lone surrogate becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);
std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view points);
// Removes the first character of `text`, which is not empty, and returns it.
char32_t TakeCharacter(std::string_view& text);

size_t Utf16Length(std::string_view text);
// The longest prefix of at most `units` UTF-16 units.
std::string_view Utf16Prefix(std::string_view text, size_t units);
// A text from outside, for a log line: quoted, with its control characters escaped, and cut after `units` UTF-16 units.
std::string QuotedForLog(std::string_view text, size_t units = 80);

// By Unicode's classes and simple case mappings.
bool IsWhiteSpace(char32_t c);
bool IsLetterOrDigit(char32_t c);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The form in which a phone's storage that ignores case compares names: canonically decomposed (NFD) and fully
// case-folded, so that "STRASSE", "straße" and "Straße" in either normal form are one name, and "verſion" is "version".
// Two names with the same form are one file there.
std::string FoldName(std::string_view text);
std::string_view Trim(std::string_view text);
inline bool IsBlank(std::string_view text) { return Trim(text).empty(); }

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
// The pieces between separators, empty ones included. They are views into `text`.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);
// The lines, ended by "\n", "\r\n" or "\r". A final line end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text);
std::string Join(std::span<const std::string> pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// A decimal number with an optional sign and surrounding white space; nothing when it is none or does not fit.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
// The same for a finite number with an optional fraction and exponent.
std::optional<double> ParseNumber(std::string_view text);

// "True" or "False", as log lines spell a flag.
inline std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace torvane

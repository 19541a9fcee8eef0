// Binary data. Text is `std::string` and holds UTF-8; everything else is `Bytes`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Views of the same memory; nothing is copied or checked.
inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

inline Bytes ToBytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }
inline Bytes ToBytes(std::string_view text) { return ToBytes(AsBytes(text)); }

// Lower-case hexadecimal digits, two a byte.
std::string ToHex(ByteView bytes);
// Whether `text` is exactly `digits` hexadecimal digits of either case.
bool IsHex(std::string_view text, size_t digits);

// Standard Base64 with padding. Decoding skips white space and raises FormatException for anything else.
std::string ToBase64(ByteView bytes);
Bytes FromBase64(std::string_view text);
// The form for URLs and tokens: "-" and "_" in place of "+" and "/", and no padding.
std::string ToBase64Url(ByteView bytes);
Bytes FromBase64Url(std::string_view text);

}  // namespace torvane

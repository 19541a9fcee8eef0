// `Util`: the rules for names and for the width of a text. Any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace torvane::Util {

Bytes StringToBytes(std::string_view content);
std::string BytesToString(ByteView bytes);

// What follows the last "_".
std::string Uid(std::string_view uid);

// The pinyin initial of a common Chinese character; "#" for GB2312's other characters; anything else in upper case.
std::string GetCharSpellCode(std::optional<std::string_view> CnChar);
std::string GetSpellCode(std::string_view CnStr);
// The text with "?" in place of each character that GB2312 lacks.
std::string UTF8_TO_GB2312(std::string_view text);

// The nickname in `name`: its only run of up to 14 ideographs, ASCII letters and digits. "" unless there is just one.
std::string CheckNameRule(std::string_view name);
// No number is refused.
inline bool CheckMobliePhoneV2(std::optional<std::string_view> /*phone*/) { return true; }

// The display width: 2 for "?" and for each UTF-16 unit outside ASCII, 1 for the others.
int GetStringLength(std::string_view str);
// `str` if it is at most `size` wide, else shortened and ended with "...". ArgumentOutOfRangeException when it must be
// shortened and `size` is below 2.
std::string GetLimitString(std::string_view str, int size);
// The longest prefix that is at most `len` wide.
std::string CheckTextLength(std::string_view strtxt, int len);

}  // namespace torvane::Util

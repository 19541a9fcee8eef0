/*
 * Finds pinyin initials and unsupported characters by converting to GB2312 with iconv, and checks
 * or cuts texts by pattern and display width. Each public function that needs the encoding opens
 * its own converter for the call, so threads share no iconv state. Widths and cuts both count
 * UTF-16 units, so a count made here can be passed straight to `Utf16Prefix`.
 */
#include "core/util_text.h"

#include <iconv.h>

#include <algorithm>

#include "base/errors.h"
#include "base/pattern.h"
#include "base/text.h"

namespace torvane::Util {
namespace {

// GB2312 orders its common characters by their pinyin; each row is the last code of one initial.
constexpr struct {
    // Rows must ascend, since the first one whose `last` is not below the code wins: 0xB0A1 passes
    // the first row and gives 'A'. The closing 0xFFFF row makes sure that every two-byte code
    // finds one.
    unsigned last;
    char initial;
} Initials[] = {
    {0xB0A0, '#'}, {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'}, {0xB8C0, 'F'},
    {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'}, {0xC2E7, 'L'}, {0xC4C2, 'M'}, {0xC5B5, 'N'},
    {0xC5BD, 'O'}, {0xC6D9, 'P'}, {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'}, {0xCDD9, 'T'}, {0xCEF3, 'W'},
    {0xD188, 'X'}, {0xD1B8, '#'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'}, {0xFFFF, '#'},
};

class Gb2312 {
public:
    Gb2312() : converter(iconv_open("GB2312", "UTF-8")) {
        if (converter == reinterpret_cast<iconv_t>(-1)) throw InvalidOperationException("GB2312 is not installed");
    }
    // The object owns the iconv handle, and a copy would close it a second time.
    Gb2312(const Gb2312&) = delete;
    ~Gb2312() { iconv_close(converter); }

    // The one or two bytes of a character, or none when the encoding lacks it.
    Bytes Encode(std::string character) {
        char encoded[4];
        char* input = character.data();
        char* output = encoded;
        size_t unread = character.size();
        size_t room = sizeof encoded;
        // The result of the call is not looked at. A character that cannot be converted writes
        // nothing, so `output` still equals `encoded` and the returned bytes are empty.
        iconv(converter, &input, &unread, &output, &room);
        return Bytes(encoded, output);
    }

private:
    iconv_t converter;
};

std::string Spell(char32_t c) { return FromCodePoints({&c, 1}); }

std::string Initial(Gb2312& encoding, std::string_view text) {
    Bytes bytes;
    for (const char32_t c : ToCodePoints(text)) {
        const Bytes encoded = encoding.Encode(Spell(c));
        if (encoded.empty()) bytes.push_back('?');
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    if (bytes.size() == 1) return ToUpper(text);
    // The first two bytes form the code, high byte first: 0xD6 and 0xD0 make 0xD6D0, which gives
    // 'Z'. Empty text has the code 0 and gives '#'.
    const unsigned code = bytes.empty() ? 0 : bytes[0] << 8 | bytes[1];
    return {std::ranges::find_if(Initials, [&](const auto& row) { return code <= row.last; })->initial};
}

// A character outside the basic plane is two units, so it counts as 4.
int Width(char16_t unit) { return unit >= 0x80 || unit == '?' ? 2 : 1; }

}  // namespace

Bytes StringToBytes(std::string_view content) { return ToBytes(content); }
std::string BytesToString(ByteView bytes) { return DecodeUtf8(bytes); }

// Without a "_", `rfind` returns `npos`, and adding 1 wraps to 0, so the whole text is kept.
std::string Uid(std::string_view uid) { return std::string(uid.substr(uid.rfind('_') + 1)); }

std::string GetCharSpellCode(std::optional<std::string_view> CnChar) {
    Gb2312 encoding;
    return Initial(encoding, CnChar.value_or(""));
}

std::string GetSpellCode(std::string_view CnStr) {
    Gb2312 encoding;
    std::string initials;
    for (const char32_t c : ToCodePoints(CnStr)) initials += Initial(encoding, Spell(c));
    return initials;
}

std::string UTF8_TO_GB2312(std::string_view text) {
    Gb2312 encoding;
    std::u32string points = ToCodePoints(text);
    // Only the choice of characters changes. The result is still UTF-8, not GB2312 bytes.
    std::ranges::replace_if(points, [&](char32_t c) { return encoding.Encode(Spell(c)).empty(); }, U'?');
    return FromCodePoints(points);
}

std::string CheckNameRule(std::string_view name) {
    static const Pattern run(R"([\x{4E00}-\x{9FA5}A-Za-z0-9]{1,14})");
    const auto runs = run.FindAll(name);
    // A run of 15 letters matches twice, as 14 and 1, and is therefore refused like two separate
    // words.
    return runs.size() == 1 ? std::string(runs[0][0]) : "";
}

int GetStringLength(std::string_view str) {
    int width = 0;
    for (const char16_t unit : ToUtf16(str)) width += Width(unit);
    return width;
}

std::string GetLimitString(std::string_view str, int size) {
    if (GetStringLength(str) <= size) return std::string(str);
    if (size < 2) throw ArgumentOutOfRangeException("A shortened text needs a size of at least 2");
    // The subtraction cannot wrap: a text wider than 2 has at least two units, and `size` is at
    // least 2 here. "abcdefgh" with a size of 6 gives "abcd...".
    return std::string(Utf16Prefix(str, std::min<size_t>(Utf16Length(str), size) - 2)) + "...";
}

std::string CheckTextLength(std::string_view strtxt, int len) {
    size_t fitting = 0;
    for (const char16_t unit : ToUtf16(strtxt)) {
        // Stops at the first unit that does not fit, even if a narrower one follows: "a中b" with a
        // width of 2 gives "a".
        if (Width(unit) > len) break;
        len -= Width(unit);
        ++fitting;
    }
    return std::string(Utf16Prefix(strtxt, fitting));
}

}  // namespace torvane::Util

/*
 * Reads, measures, cuts and rewrites UTF-8 text one character at a time. TakeCharacter is the
 * reading end: it shortens the caller's view by at least one byte and gives a code point, or
 * U+FFFD for a broken sequence, so the loops over it finish on any bytes. Append is the writing
 * end, and MapCharacters joins the two. Prefixes, trimmed texts and pieces are views into the
 * argument, which must outlive them. The locale handle behind the case and letter tables is the
 * only shared state.
 */
#include "base/text.h"

#include <fmt/format.h>
#include <locale.h>
#include <utf8cpp/utf8.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/errors.h"

namespace torvane {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsContinuation(char c) { return (c & 0xC0) == 0x80; }

// The C library's Unicode tables, whatever locale the process runs in.
locale_t UnicodeTables() {
    // Made once, on first use, and kept for the life of the process. A failure is kept as well, so
    // later calls throw too.
    static const locale_t tables = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!tables) throw InvalidOperationException("The C.UTF-8 locale is not installed");
    return tables;
}

void Append(std::string& text, char32_t c) {
    // The unchecked append writes whatever it is given, so surrogates and values past U+10FFFF are
    // replaced first; otherwise the result would not be valid UTF-8.
    utf8::unchecked::append(IsSurrogate(c) || c > 0x10FFFF ? Replacement : c, std::back_inserter(text));
}

template <class F>
std::string MapCharacters(std::string_view text, F map) {
    std::string mapped;
    mapped.reserve(text.size());
    while (!text.empty()) Append(mapped, map(TakeCharacter(text)));
    return mapped;
}

// The Turkish dotted capital and dotless small I are left alone, so that neither can pass for the ASCII letter.
char32_t Lower(char32_t c) {
    // ASCII is mapped by arithmetic, 'A' (65) to 'a' (97), and so needs neither the tables nor the
    // locale.
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return c == 0x130 ? c : towlower_l(c, UnicodeTables());
}

char32_t Upper(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    return c == 0x131 ? c : towupper_l(c, UnicodeTables());
}

}  // namespace

char32_t TakeCharacter(std::string_view& text) {
    const auto lead = static_cast<uint8_t>(text.front());
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    }
    // Bytes 0x80 to 0xC1 and those above 0xF4 can start no valid sequence and are taken alone.
    // Otherwise the lead byte gives the length: 0xE2 announces three bytes.
    const size_t announced = lead < 0xC2 || lead > 0xF4 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t length = 1;
    while (length < announced && length < text.size() && IsContinuation(text[length])) ++length;
    // Only continuation bytes that are present were counted. For E2 82 41 this takes two bytes as
    // one broken sequence and leaves the "A" for the next call.
    const std::string_view sequence = text.substr(0, length);
    text.remove_prefix(length);
    // The right shape is not enough: ED A0 80 would decode to the surrogate U+D800, so it fails
    // the check and its three bytes become one U+FFFD.
    return IsValidUtf8(sequence) ? utf8::unchecked::peek_next(sequence.begin()) : Replacement;
}

bool IsValidUtf8(std::string_view text) {
    // Scripts and documents are mostly ASCII, which needs no decoding. No longer sequence holds an ASCII byte.
    const auto isAscii = [](char c) { return (c & 0x80) == 0; };
    for (auto end = text.begin(); end != text.end();) {
        const auto begin = std::find_if_not(end, text.end(), isAscii);
        end = std::find_if(begin, text.end(), isAscii);
        if (!utf8::is_valid(begin, end)) return false;
    }
    return true;
}

std::string DecodeUtf8Strict(ByteView bytes) {
    if (!IsValidUtf8(AsText(bytes))) throw FormatException("The bytes are not valid UTF-8");
    return std::string(AsText(bytes));
}

std::string DecodeUtf8(ByteView bytes) {
    const std::string_view text = AsText(bytes);
    // Valid text is copied whole. Otherwise the identity mapping suffices, because TakeCharacter
    // has already put U+FFFD in place of what is broken.
    return IsValidUtf8(text) ? std::string(text) : MapCharacters(text, [](char32_t c) { return c; });
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    // Enough for any input, since no character takes more UTF-16 units than it has bytes.
    units.reserve(text.size());
    while (!text.empty()) {
        const char32_t c = TakeCharacter(text);
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D and its low ten bits
            // 0xDE00. The low half can skip the subtraction, which leaves those ten bits
            // unchanged.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return units;
}

std::string FromUtf16(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate joins only a low one directly after it, which is then skipped. A lone
        // half goes to Append as it is and becomes U+FFFD there.
        if ((c & 0xFC00) == 0xD800 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00) {
            c = 0x10000 + ((c & 0x3FF) << 10) + (units[++i] & 0x3FF);
        }
        Append(text, c);
    }
    return text;
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string points;
    points.reserve(text.size());
    while (!text.empty()) points += TakeCharacter(text);
    return points;
}

std::string FromCodePoints(std::u32string_view points) {
    std::string text;
    text.reserve(points.size());
    for (const char32_t c : points) Append(text, c);
    return text;
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    while (!text.empty()) units += TakeCharacter(text) < 0x10000 ? 1 : 2;
    return units;
}

std::string_view Utf16Prefix(std::string_view text, size_t units) {
    for (std::string_view rest = text; !rest.empty();) {
        const size_t start = text.size() - rest.size();
        const size_t width = TakeCharacter(rest) < 0x10000 ? 1 : 2;
        // The cut falls before the character that does not fit: of "a😀b" with 2 units only "a" is
        // returned, as the emoji needs two and one is left.
        if (width > units) return text.substr(0, start);
        units -= width;
    }
    return text;
}

std::string QuotedForLog(std::string_view text, size_t units) {
    const std::string_view shown = Utf16Prefix(text, units);
    return fmt::format("{:?}{}", shown, shown.size() < text.size() ? "…" : "");
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 9 && c <= 13) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsLetterOrDigit(char32_t c) { return iswalnum_l(c, UnicodeTables()); }

std::string ToLower(std::string_view text) { return MapCharacters(text, Lower); }
std::string ToUpper(std::string_view text) { return MapCharacters(text, Upper); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Byte lengths are not compared first, because a character and its lower case may differ in
    // length.
    while (!a.empty() && !b.empty()) {
        if (Lower(TakeCharacter(a)) != Lower(TakeCharacter(b))) return false;
    }
    return a.empty() && b.empty();
}

std::string_view Trim(std::string_view text) {
    // `rest` runs one character ahead, and `text` follows only once that character proved to be
    // white space. A blank text ends up empty.
    for (std::string_view rest = text; !rest.empty() && IsWhiteSpace(TakeCharacter(rest));) text = rest;
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && IsContinuation(text[start])) --start;
        std::string_view last = text.substr(start);
        // Bytes left in `last` mean that the tail is not one character. For a space followed by a
        // stray 0x80 the loop stops here, so that the stray byte is not dropped along with the
        // space.
        if (!IsWhiteSpace(TakeCharacter(last)) || !last.empty()) break;
        text = text.substr(0, start);
    }
    return text;
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator would match at offset 0 forever, so it yields the whole text as one
    // piece.
    for (size_t end; !separator.empty() && (end = text.find(separator)) != text.npos;) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
        // "\r\n" goes as one line end, or it would add an empty line: "a\r\n\nb" gives "a", "" and
        // "b".
        if (!text.empty()) text.remove_prefix(text.starts_with("\r\n") ? 2 : 1);
    }
    return lines;
}

std::string Join(std::span<const std::string> pieces, std::string_view separator) {
    std::string text;
    for (const std::string& piece : pieces) {
        // The first piece is told by its address, so an equal or empty piece later on still gets
        // its separator.
        if (&piece != pieces.data()) text += separator;
        text += piece;
    }
    return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    // The search goes on behind each match and never enters the inserted text, so replacing "a" by
    // "aa" in "aa" ends with "aaaa".
    for (size_t at; !from.empty() && (at = text.find(from)) != text.npos;) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    // std::from_chars takes a minus but no plus. "+-5" keeps its plus and so is refused instead of
    // being read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, which refuses "12px". std::from_chars also reads "inf" and
    // "nan", hence the last test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace torvane

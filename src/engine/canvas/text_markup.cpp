/*
 * Parses rich-text markup into a flat list of characters, each carrying the style that was open at
 * its place and the byte offset it came from. ParseMarkup clears the list and runs a Parser over
 * the text, which tries a tag at each opening bracket and otherwise takes one character. Open bold
 * and italic tags are counted and open sizes and colours are stacked, so nested tags close one
 * level at a time. A tag that is malformed, unknown or has nothing to close is kept as plain text.
 */
#include "engine/canvas/text_markup.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "base/pattern.h"
#include "base/text.h"
#include "engine/render/color.h"

namespace torvane {
namespace {

// Bounds the search for a tag's end, which keeps parsing linear.
constexpr size_t MaxTagBytes = 256;
constexpr float MaxQuadAspect = 16;

constexpr std::pair<std::string_view, std::string_view> NamedColors[] = {
    {"black", "#000000"}, {"blue", "#0000ff"},  {"brown", "#a52a2a"},   {"cyan", "#00ffff"},   {"green", "#008000"},
    {"grey", "#808080"},  {"lime", "#00ff00"},  {"magenta", "#ff00ff"}, {"orange", "#ffa500"}, {"purple", "#800080"},
    {"red", "#ff0000"},   {"white", "#ffffff"}, {"yellow", "#ffff00"},
};

// The tag that `text` starts with, brackets included; empty when it does not end soon enough.
std::string_view TagAt(std::string_view text) {
    // The search starts at 1 to pass over the tag's own bracket, and another '<' ends it: in "<b
    // <i>" the first bracket is plain text and "<i>" is still found.
    const size_t end = text.substr(0, MaxTagBytes).find_first_of("<>", 1);
    return end != text.npos && text[end] == '>' ? text.substr(0, end + 1) : std::string_view();
}

std::optional<Color> ParseColor(std::string_view text) {
    for (const auto& [name, digits] : NamedColors) {
        // The name is swapped for its digits, so both forms share the checks below.
        if (text == name) text = digits;
    }
    if (!text.starts_with('#')) return std::nullopt;
    text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
    const size_t width = text.size() <= 4 ? 1 : 2;
    uint8_t channels[] = {0, 0, 0, 255};
    for (size_t i = 0; i * width < text.size(); ++i) {
        const char* first = text.data() + i * width;
        // Both digits of a pair must be read, or "#1g0000" would pass with a red of 1.
        if (std::from_chars(first, first + width, channels[i], 16).ptr != first + width) return std::nullopt;
        // One digit stands for two equal ones: "#f80" gives 255, 136 and 0, and alpha keeps its
        // 255.
        if (width == 1) channels[i] *= 17;
    }
    return ToColor({channels[0], channels[1], channels[2], channels[3]});
}

float Limit(double value, float most) { return static_cast<float>(std::clamp<double>(value, 0, most)); }

class Parser {
public:
    Parser(Markup markup, std::vector<StyledCharacter>& characters) : markup(markup), characters(characters) {}

    void Parse(std::string_view text) {
        std::string_view rest = text;
        while (!rest.empty() && characters.size() < MaxTextCharacters) {
            offset = text.size() - rest.size();
            if (offset >= MaxTextBytes) break;
            const auto tag = markup != Markup::None && rest.front() == '<' ? TagAt(rest) : std::string_view();
            if (!tag.empty() && Apply(tag)) {
                rest.remove_prefix(tag.size());
            } else {
                // After a refused tag this takes just the '<', and the rest is parsed as usual.
                Add(StyledCharacter::Kind::Letter, TakeCharacter(rest));
            }
        }
    }

private:
    StyledCharacter& Add(StyledCharacter::Kind kind, char32_t code) {
        StyledCharacter& added =
            characters.emplace_back(code, static_cast<uint32_t>(offset), kind, bold > 0, italic > 0);
        if (!sizes.empty()) added.size = sizes.back();
        if (!colors.empty()) added.color = colors.back();
        return added;
    }

    // False when the tag is plain text.
    bool Apply(std::string_view tag) {
        if (tag == "<b>") return ++bold;
        if (tag == "<i>") return ++italic;
        // Counts down if something is open; otherwise the result is false and the tag shows as
        // text.
        if (tag == "</b>") return bold > 0 && bold--;
        if (tag == "</i>") return italic > 0 && italic--;
        if (tag == "</size>") return Close(sizes);
        if (tag == "</color>") return Close(colors);
        if (const auto quad = ParseQuadTag(tag)) {
            StyledCharacter& added = Add(StyledCharacter::Kind::Quad, 0);
            // Add has set the size of the enclosing tags, which the quad's own replaces.
            added.size = quad->size;
            added.aspect = quad->aspect;
            return true;
        }

        const size_t equals = tag.find('=');
        if (equals == tag.npos) return false;
        const auto name = tag.substr(1, equals - 1);
        // Leaves out the closing bracket: in "<size=20>" the equals sign is at 5 of 9 bytes, so
        // two bytes are taken from 6.
        const auto value = tag.substr(equals + 1, tag.size() - equals - 2);
        if (name == "size") {
            const auto size = ParseNumber(value);
            if (size) sizes.push_back(Limit(*size, MaxTextSize));
            return size.has_value();
        }
        if (name == "color") {
            const auto color = ParseColor(value);
            if (color) colors.push_back(*color);
            return color.has_value();
        }
        if (name == "sprite" && markup == Markup::RichWithSprites) {
            const auto index = ParseInteger<uint16_t>(value);
            if (index) Add(StyledCharacter::Kind::Sprite, *index);
            return index.has_value();
        }
        return false;
    }

    template <class T>
    static bool Close(std::vector<T>& open) {
        if (open.empty()) return false;
        open.pop_back();
        return true;
    }

    Markup markup;
    std::vector<StyledCharacter>& characters;
    size_t offset = 0;
    int bold = 0;
    int italic = 0;
    std::vector<float> sizes;
    std::vector<Color> colors;
};

}  // namespace

std::optional<QuadTag> ParseQuadTag(std::string_view text) {
    static const Pattern s_ImageRegex(R"((?s)^<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) />)");
    // A plain comparison first spares the pattern the other tags.
    if (!text.starts_with("<quad name=")) return std::nullopt;
    const std::string_view tag = TagAt(text);
    const auto match = s_ImageRegex.Find(tag);
    if (!match) return std::nullopt;
    const auto number = [](std::string_view digits) {
        return ParseNumber(digits.substr(0, digits.find('%'))).value_or(0);
    };
    const std::string_view width = (*match)[3];
    // The size drops a percent sign without scaling, but a width of 150% becomes an aspect of 1.5,
    // and both are held to their limits.
    return QuadTag{(*match)[1], Limit(number((*match)[2]), MaxTextSize),
                   Limit(number(width) / (width.ends_with('%') ? 100 : 1), MaxQuadAspect), tag.size()};
}

void ParseMarkup(std::string_view text, Markup markup, std::vector<StyledCharacter>& characters) {
    characters.clear();
    Parser(markup, characters).Parse(text);
}

}  // namespace torvane

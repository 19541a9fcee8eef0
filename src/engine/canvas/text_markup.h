// The tags of rich text:
//
//     <b>…</b>  <i>…</i>  <size=40>…</size>  <color=#rrggbbaa>…</color>  <color=red>…</color>
//     <quad name=any size=40 width=1 />    reserves a glyph `size` high and `width` times as wide
//     <sprite=3>                           reserves a square glyph for a sprite, where the text has sprites
//
// Anything else between angle brackets, and a closing tag that closes nothing, is plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/geometry.h"

namespace torvane {

// No text shows more characters than this.
inline constexpr size_t MaxTextCharacters = 16000;
// Nor is more of it read, so that tags cannot make up for the characters.
inline constexpr size_t MaxTextBytes = 256 * 1024;
// Larger sizes count as this one.
inline constexpr float MaxTextSize = 500;

struct StyledCharacter {
    enum class Kind : uint8_t { Letter, Quad, Sprite };

    char32_t code = 0;    // for a sprite, its index
    uint32_t offset = 0;  // of its first byte in the text
    Kind kind = Kind::Letter;
    bool bold = false;
    bool italic = false;
    std::optional<float> size;  // the text's own when no tag gives one
    std::optional<Color> color;
    float aspect = 1;  // of a quad
};

struct QuadTag {
    std::string_view name;
    float size;
    float aspect;
    size_t length;  // in bytes
};

// The quad tag that `text` starts with. A "%" after the width makes it hundredths; one after the size is passed over.
std::optional<QuadTag> ParseQuadTag(std::string_view text);

enum class Markup { None, Rich, RichWithSprites };

// Replaces the contents of `characters`. Bytes that are not UTF-8 become U+FFFD.
void ParseMarkup(std::string_view text, Markup markup, std::vector<StyledCharacter>& characters);

}  // namespace torvane

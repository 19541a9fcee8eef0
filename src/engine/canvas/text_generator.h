#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/canvas/text_markup.h"
#include "engine/canvas/text_settings.h"
#include "engine/canvas/ui_mesh.h"

namespace torvane {

// Sets a text in a rectangle: breaks it into lines and gives each character one quad. Its work is linear in the text's
// length and bounded for any text: what lies beyond `MaxTextCharacters`, or would swamp the font's atlas, is left out.
class TextGenerator {
public:
    struct Request {
        Font& font;
        TextSettings settings;
        Rect area;
        Color color = Color::White();
        float pixelsPerUnit = 1;
        bool spriteTags = false;
    };

    // One character, or one tag that stands for a character. Lengths are in the units of the area.
    struct Glyph {
        uint32_t offset;  // of its first byte in the text
        int line;
        float left;  // the pen before and after it
        float right;
        int sprite;  // the index of a sprite tag, or -1
    };
    struct Line {
        size_t firstGlyph;
        float left;
        float top;
        float bottom;
    };

    void Generate(std::string_view text, const Request& request);
    // The size that all of the text takes when it is wrapped as asked. It leaves no glyphs.
    Vector2 Measure(std::string_view text, const Request& request);

    // Four vertices for each glyph and no others. A blank's quad has no height; a line feed's has no size.
    std::span<const UIVertex> Vertices() const { return vertices; }
    std::span<const Glyph> Glyphs() const { return glyphs; }
    std::span<const Line> Lines() const { return lines; }
    // The index of the glyph that starts at this byte of the text, or -1.
    int GlyphAt(size_t offset) const;
    // One call draws only so many new glyphs into the atlas, and leaves the others blank. False when it has: the next
    // call goes on from there.
    bool IsComplete() const { return complete; }
    // The size that best fit chose, or else the one asked for.
    int FontSizeUsed() const { return fontSizeUsed; }

private:
    // A line before it is placed. Lengths are in pixels.
    struct Row {
        size_t begin, end;
        float width, ascent, descent;
    };

    Vector2 Prepare(std::string_view text, const Request& request);
    Vector2 Break(const Request& request, int fontSize);
    void Trim(const Request& request);
    void Place(const Request& request);
    UIQuad Shape(const Request& request, size_t index, Vector2 pen);
    bool MayDraw(const Font& font, char32_t code, int size, FontStyle style);

    std::vector<StyledCharacter> characters;
    std::vector<float> advances;
    std::vector<Row> rows;
    std::vector<UIVertex> vertices;
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    int fontSizeUsed = 0;
    int inkLeft = 0;
    bool complete = true;
};

}  // namespace torvane

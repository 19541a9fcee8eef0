/*
 * Lays out marked-up text: parses it into styled characters, breaks those into rows, trims what
 * does not fit and places one quad for each remaining character. Prepare, Trim and Place run in
 * that order and hand results on through the member vectors, so Trim and Place rely on the rows
 * and advances of the last Break. Rows are worked out in pixels and divided by the pixels per unit
 * on output. Drawing into the atlas happens in Shape, metered by MayDraw, so a long text may need
 * several calls.
 */
#include "engine/canvas/text_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace torvane {
namespace {

using Kind = StyledCharacter::Kind;

// The pixels of distinct glyphs that one text may ask for: a third of the largest atlas, which holds a page of rules on
// a large screen. A small glyph counts for more than its pixels, as it takes hardly less time to draw.
constexpr int64_t MaxInk = 5'000'000;
constexpr int MinInkOfGlyph = 2500;
// What one call may draw: about a frame's time.
constexpr int InkPerCall = 400'000;
// Rectangles come out of scaled arithmetic; so much of a pixel is not worth a line.
constexpr float Slack = 0.01f;

// Size 20 would be 400 pixels but counts as 2500; size 60 counts as 3600.
int InkOf(int size) { return std::max(size * size, MinInkOfGlyph); }

bool Is(const StyledCharacter& c, std::u32string_view any) {
    return c.kind == Kind::Letter && any.find(c.code) != any.npos;
}
bool IsLineFeed(const StyledCharacter& c) { return c.kind == Kind::Letter && c.code == '\n'; }
bool IsSpace(const StyledCharacter& c) { return c.kind == Kind::Letter && (c.code <= ' ' || c.code == 0x3000); }
// Scripts that are written without spaces, and pictures.
bool StandsAlone(const StyledCharacter& c) { return c.kind != Kind::Letter || c.code >= 0x2E80; }

// The order of the tests matters: no break is allowed before a space, so a run of spaces stays
// with the word before it, and the break comes after the last of them.
bool MayBreakBetween(const StyledCharacter& before, const StyledCharacter& after) {
    if (IsSpace(after)) return false;
    if (IsSpace(before) || Is(before, U"-")) return true;
    if (!StandsAlone(before) && !StandsAlone(after)) return false;
    return !Is(after, U"，。、！？：；）》」』】”’…,.!?:;)") && !Is(before, U"（《「『【“‘(");
}

FontStyle StyleOf(const StyledCharacter& c, FontStyle base) {
    const bool bold = c.bold || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
    const bool italic = c.italic || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
    if (bold) return italic ? FontStyle::BoldAndItalic : FontStyle::Bold;
    return italic ? FontStyle::Italic : FontStyle::Normal;
}

// A size in pixels, as the font's own size and a factor for what is larger than the font draws.
struct PixelSize {
    PixelSize(float units, float pixelsPerUnit) {
        // At least one pixel, so that the factor has no zero to divide by. Twice Font::MaxSize
        // gives that size drawn and a factor of 2.
        const float pixels = std::max(std::round(std::min(units, MaxTextSize) * pixelsPerUnit), 1.0f);
        drawn = static_cast<int>(std::min<float>(pixels, Font::MaxSize));
        factor = pixels / static_cast<float>(drawn);
    }

    int drawn;
    float factor;
};

// How far a line reaches above and below its base line, both positive.
struct Extent {
    float ascent = 0, descent = 0;
};

Extent ExtentOf(Font& font, PixelSize size) {
    const LineMetrics metrics = font.Metrics(size.drawn);
    return {metrics.ascent * size.factor, (metrics.height - metrics.ascent) * size.factor};
}

// The height of a reserved glyph, in pixels. A sprite is a little larger than the letters, as their ink is.
float ReservedHeight(const StyledCharacter& c, int fontSize, float pixelsPerUnit) {
    const float size = c.size.value_or(static_cast<float>(fontSize)) * pixelsPerUnit;
    return c.kind == Kind::Sprite ? size * 1.125f : size;
}

}  // namespace

void TextGenerator::Generate(std::string_view text, const Request& request) {
    Prepare(text, request);
    Trim(request);
    // Set once for all attempts, so a repeated placement does not get a fresh allowance.
    inkLeft = InkPerCall;
    complete = true;
    // A glyph that overflows the atlas voids those that were placed before it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t version = request.font.AtlasVersion();
        Place(request);
        if (version == request.font.AtlasVersion()) break;
    }
}

Vector2 TextGenerator::Measure(std::string_view text, const Request& request) {
    return Prepare(text, request) / request.pixelsPerUnit;
}

int TextGenerator::GlyphAt(size_t offset) const {
    // The glyphs follow the text's order, which the binary search needs. An offset inside a tag or
    // a character finds nothing.
    const auto found = std::ranges::lower_bound(glyphs, offset, {}, &Glyph::offset);
    return found != glyphs.end() && found->offset == offset ? static_cast<int>(found - glyphs.begin()) : -1;
}

Vector2 TextGenerator::Prepare(std::string_view text, const Request& request) {
    const TextSettings& settings = request.settings;
    const Markup rich = request.spriteTags ? Markup::RichWithSprites : Markup::Rich;
    ParseMarkup(text, settings.richText ? rich : Markup::None, characters);
    vertices.clear();
    glyphs.clear();
    lines.clear();

    const auto sound = [](int size) { return std::clamp(size, 1, static_cast<int>(MaxTextSize)); };
    fontSizeUsed = sound(settings.bestFit ? std::min(settings.minSize, settings.maxSize) : settings.fontSize);
    const Vector2 room = request.area.Size() * request.pixelsPerUnit + Slack;
    // Binary search for the largest size that fits, with the smaller limit taken as given even if
    // it does not fit. From 10 to 40 it tries 25, then 33 if that fits or 17 if not. Rounding the
    // middle up makes the loop end: between 24 and 25 it tries 25, not 24 again.
    for (int most = settings.bestFit ? sound(settings.maxSize) : 0; fontSizeUsed < most;) {
        const int size = (fontSizeUsed + most + 1) / 2;
        const Vector2 needed = Break(request, size);
        if (needed.x <= room.x && needed.y <= room.y) {
            fontSizeUsed = size;
        } else {
            most = size - 1;
        }
    }
    // The last size tried may not be the one chosen, so rows and advances are made once more.
    return Break(request, fontSizeUsed);
}

Vector2 TextGenerator::Break(const Request& request, int fontSize) {
    const TextSettings& settings = request.settings;
    const float scale = request.pixelsPerUnit;
    const auto sizeOf = [&](const StyledCharacter& c) {
        return PixelSize(c.size.value_or(static_cast<float>(fontSize)), scale);
    };
    const Extent plain = ExtentOf(request.font, sizeOf({}));

    advances.clear();
    for (const StyledCharacter& c : characters) {
        if (c.kind != Kind::Letter) {
            advances.push_back(ReservedHeight(c, fontSize, scale) * c.aspect);
            continue;
        }
        const PixelSize size = sizeOf(c);
        // A tab is as wide as four spaces, and other control characters take no width.
        const float times = c.code == '\t' ? 4 : c.code < ' ' ? 0 : 1;
        advances.push_back(request.font.Advance(std::max(c.code, U' '), size.drawn, StyleOf(c, settings.style)) *
                           size.factor * times);
    }

    Vector2 total(0);
    rows.clear();
    const auto addRow = [&](size_t begin, size_t end) {
        Row row{begin, end, 0, 0, 0};
        float pen = 0;
        for (size_t i = begin; i < end; ++i) {
            const StyledCharacter& c = characters[i];
            pen += advances[i];
            // Spaces at the end of a row add nothing to its width, so centred and right-aligned
            // rows ignore them.
            if (!IsSpace(c)) row.width = pen;
            Extent extent = c.size && c.kind == Kind::Letter ? ExtentOf(request.font, sizeOf(c)) : plain;
            if (c.kind != Kind::Letter) {
                // The glyph stands on the bottom of a plain line: with a height of 30 and a plain
                // descent of 5 it reaches 25 above the base line.
                extent.ascent = std::max(plain.ascent, ReservedHeight(c, fontSize, scale) - plain.descent);
            }
            row.ascent = std::max(row.ascent, extent.ascent);
            row.descent = std::max(row.descent, extent.descent);
        }
        if (begin == end) row = {begin, end, 0, plain.ascent, plain.descent};
        // Spacing stretches the earlier rows and not the last: two rows of 20 pixels at 1.5 take
        // 20 + 10 + 20 = 50. Place has to add up its height in the same way.
        if (!rows.empty()) total.y += (rows.back().ascent + rows.back().descent) * (settings.lineSpacing - 1);
        total = {std::max(total.x, row.width), total.y + row.ascent + row.descent};
        rows.push_back(row);
    };

    const float room = settings.horizontalWrap == HorizontalWrap::Wrap ? request.area.width * scale + Slack
                                                                       : std::numeric_limits<float>::infinity();
    size_t begin = 0;
    size_t lastBreak = 0;
    float pen = 0;
    for (size_t i = 0; i < characters.size();) {
        const StyledCharacter& c = characters[i];
        if (i > begin && MayBreakBetween(characters[i - 1], c)) lastBreak = i;
        pen += advances[i];
        // A row keeps at least one character however narrow the area is, or the loop would not
        // advance. Spaces and characters without width may hang over the edge.
        const bool overflows = pen > room && i > begin && !IsSpace(c) && advances[i] > 0;
        if (!overflows && !IsLineFeed(c)) {
            ++i;
            continue;
        }
        // A word that is longer than a whole line is cut where the line ends.
        const size_t end = !overflows ? i + 1 : lastBreak > begin ? lastBreak : i;
        addRow(begin, end);
        i = begin = end;
        pen = 0;
    }
    // Added even when nothing is left, so rows is not empty for an empty text, and a final line
    // feed opens one more line.
    addRow(begin, characters.size());
    return total;
}

// Drops the rows that the area truncates, and the characters from the one on that would take too much of the atlas.
void TextGenerator::Trim(const Request& request) {
    if (request.settings.verticalWrap == VerticalWrap::Truncate) {
        float top = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const float height = rows[i].ascent + rows[i].descent;
            // The first row stays even if it is too high. With rows of 20 at a spacing of 1 in an
            // area of 50, the third would reach 60 and goes, and the loop ends with the shortened
            // vector.
            if (i > 0 && top + height > request.area.height * request.pixelsPerUnit + Slack) rows.resize(i);
            top += height * request.settings.lineSpacing;
        }
    }

    const auto sizeOf = [&](const StyledCharacter& c) {
        return PixelSize(c.size.value_or(static_cast<float>(fontSizeUsed)), request.pixelsPerUnit).drawn;
    };
    const std::span shown(characters.data(), rows.back().end);
    int64_t ink = 0;
    // Repeats are counted here, so this is an upper bound; a text within the limit needs no set of
    // distinct glyphs.
    for (const StyledCharacter& c : shown) ink += InkOf(sizeOf(c));
    if (ink <= MaxInk) return;

    ink = 0;
    std::unordered_set<uint64_t> seen;
    for (size_t i = 0; i < shown.size(); ++i) {
        const StyledCharacter& c = shown[i];
        const int size = sizeOf(c);
        const uint64_t key = uint64_t{c.code} << 16 | static_cast<uint64_t>(size << 2 | c.bold << 1 | c.italic);
        if (c.kind == Kind::Letter && seen.insert(key).second) ink += InkOf(size);
        if (ink <= MaxInk) continue;
        while (rows.back().begin > i) rows.pop_back();
        rows.back().end = i;
        return;
    }
}

void TextGenerator::Place(const Request& request) {
    const float scale = request.pixelsPerUnit;
    const float spacing = request.settings.lineSpacing;
    const Vector2 pivot = AnchorPivot(request.settings.alignment);
    const Vector2 anchor = (request.area.Min() + request.area.Size() * pivot) * scale;
    float height = rows.back().ascent + rows.back().descent;
    for (size_t i = 0; i + 1 < rows.size(); ++i) height += (rows[i].ascent + rows[i].descent) * spacing;

    vertices.clear();
    glyphs.clear();
    lines.clear();
    // Height grows upwards: a pivot of 1 puts the first row's top at the anchor, 0.5 puts half the
    // text above it.
    float top = anchor.y + height * (1 - pivot.y);
    for (const Row& row : rows) {
        // Whole pixels from the anchor, so that all glyphs of a text are equally sharp.
        const float baseLine = anchor.y + std::round(top - row.ascent - anchor.y);
        float pen = -row.width * pivot.x;
        // The pen itself stays unrounded, so errors do not add up: advances of 7.4 put the edges
        // at 0, 7, 15 and 22.
        const auto snapped = [&] { return anchor.x + std::round(pen); };
        lines.push_back({glyphs.size(), snapped() / scale, top / scale, (top - row.ascent - row.descent) / scale});
        for (size_t i = row.begin; i < row.end; ++i) {
            const StyledCharacter& c = characters[i];
            const float left = snapped();
            pen += advances[i];
            const UIQuad quad = Shape(request, i, {left, baseLine});
            vertices.insert(vertices.end(), quad.begin(), quad.end());
            glyphs.push_back({c.offset, static_cast<int>(lines.size()) - 1, left / scale, snapped() / scale,
                              c.kind == Kind::Sprite ? static_cast<int>(c.code) : -1});
        }
        top -= (row.ascent + row.descent) * spacing;
    }
}

bool TextGenerator::MayDraw(const Font& font, char32_t code, int size, FontStyle style) {
    if (font.HasGlyph(code, size, style)) return true;
    // The allowance is tested before it is spent, so one large glyph can take it below zero but is
    // still drawn. Otherwise a glyph above the whole allowance would be put off in every call.
    complete = inkLeft > 0;
    if (complete) inkLeft -= InkOf(size);
    return complete;
}

UIQuad TextGenerator::Shape(const Request& request, size_t index, Vector2 pen) {
    const StyledCharacter& c = characters[index];
    const float scale = request.pixelsPerUnit;
    // A tag's colour still fades with the label: alpha 0.5 in both gives 0.25.
    Color color = c.color ? *c.color * Color{1, 1, 1, request.color.a} : request.color;
    const PixelSize size(c.size.value_or(static_cast<float>(fontSizeUsed)), scale);
    const FontStyle style = StyleOf(c, request.settings.style);
    // Stays as it is for a blank or a glyph that was put off, which keep their quad so that
    // vertices and glyphs match up.
    Rect box{0, 0, advances[index], 0};
    Rect uv;
    if (c.kind != Kind::Letter) {
        box.y = -ExtentOf(request.font, PixelSize(static_cast<float>(fontSizeUsed), scale)).descent;
        box.height = ReservedHeight(c, fontSizeUsed, scale);
        // No alpha hides the quad itself; SpriteText finds its picture's place from the box.
        color.a = 0;
    } else if (!IsSpace(c) && MayDraw(request.font, c.code, size.drawn, style)) {
        const auto glyph = request.font.GetGlyph(c.code, size.drawn, style);
        const Rect& ink = glyph.bounds;
        box = {ink.x * size.factor, ink.y * size.factor, ink.width * size.factor, ink.height * size.factor};
        uv = glyph.uv;
    }
    return MakeQuad({(pen.x + box.x) / scale, (pen.y + box.y) / scale, box.width / scale, box.height / scale}, uv,
                    color);
}

}  // namespace torvane

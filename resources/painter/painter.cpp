/*
 * Turns shapes and text into pixels, one blended layer over another. A shape carries a function
 * for the signed distance from a point to its edge, and a paint a function for the colour at a
 * point, so new ones are made by wrapping others. Painter::Fill asks both at pixel centres around
 * the shape, while Painter::Text takes its coverage from FreeType. Fill, Text and Overlay all end
 * in Blend, which alone writes to the picture and drops what falls outside it, so the order of
 * calls is the order of the layers.
 */
#include "painter.h"

#include <freetype/freetype.h>
#include <freetype/ftoutln.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

#include "base/errors.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/render/color.h"

namespace torvane {
namespace {

constexpr float Far = std::numeric_limits<float>::max();

Rect Between(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
Rect Grown(const Rect& rect, float by) { return Between(rect.Min() - by, rect.Max() + by); }

// How far along the way from `from` to `to` the nearest point to `point` lies, from 0 to 1.
float Along(Vector2 point, Vector2 from, Vector2 to) {
    const Vector2 way = to - from;
    // The 1e-9 keeps a way of no length from dividing by zero. The result is then 0, which lets
    // Circle be a Line from a point to itself.
    return glm::clamp(glm::dot(point - from, way) / std::max(glm::dot(way, way), 1e-9f), 0.0f, 1.0f);
}

float DistanceToSegment(Vector2 point, Vector2 from, Vector2 to) {
    return glm::distance(point, glm::mix(from, to, Along(point, from, to)));
}

struct InkDot {
    Vector2 place;
    float coverage;
};

std::vector<InkDot> InkOf(std::string_view text, int size, float weight) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set up before the first FreeType call, so that it also runs when the throw below leaves.
    // Closing the library closes the face with it.
    const ScopeExit close([&] { FT_Done_FreeType(library); });
    if (FT_Init_FreeType(&library) || FT_New_Face(library, TORVANE_SYSTEM_FONT, 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, size)) {
        throw IOException("Cannot read the font " TORVANE_SYSTEM_FONT);
    }
    std::vector<InkDot> dots;
    int pen = 0;
    for (const char32_t character : ToCodePoints(text)) {
        // Emboldening works on outlines, hence no bitmaps. A character that fails to load is left
        // out and does not move the pen.
        if (FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
        FT_GlyphSlot glyph = face->glyph;
        // FreeType counts in 64ths of a pixel here: a weight of 1.5 becomes 96.
        FT_Outline_Embolden(&glyph->outline, static_cast<FT_Pos>(weight * 64));
        FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL);
        for (int row = 0; row < static_cast<int>(glyph->bitmap.rows); ++row) {
            for (int column = 0; column < static_cast<int>(glyph->bitmap.width); ++column) {
                const uint8_t coverage = glyph->bitmap.buffer[row * glyph->bitmap.pitch + column];
                // Rows count down from the glyph's top while y runs up, so the row is subtracted.
                if (coverage)
                    dots.push_back({{pen + glyph->bitmap_left + column, glyph->bitmap_top - row}, coverage / 255.0f});
            }
        }
        // Emboldening the outline leaves the advance as it was, so the weight is added to keep
        // thick glyphs apart.
        pen += static_cast<int>(static_cast<float>(glyph->advance.x) / 64 + weight);
    }
    return dots;
}

}  // namespace

Shape RoundedRect(Rect rect, float radius) {
    return {rect, [=](Vector2 point) {
                // Measured from the centre of the corner's circle. In a 64 pixel square with
                // radius 20, the middle of the right side gives (32, 0) - 32 + 20 = (20, -12), and
                // the next line makes 20 + 0 - 20 = 0 of it: on the edge.
                const Vector2 beyond = glm::abs(point - rect.Center()) - rect.Size() / 2.0f + radius;
                return glm::length(glm::max(beyond, 0.0f)) + std::min(std::max(beyond.x, beyond.y), 0.0f) - radius;
            }};
}

Shape Circle(Vector2 center, float radius) { return Line(center, center, 2 * radius); }

Shape Line(Vector2 from, Vector2 to, float width) {
    return {Grown(Between(glm::min(from, to), glm::max(from, to)), width / 2),
            [=](Vector2 point) { return DistanceToSegment(point, from, to) - width / 2; }};
}

Shape Polygon(std::vector<Vector2> corners) {
    Vector2 min(Far), max(-Far);
    for (const Vector2& corner : corners) {
        min = glm::min(min, corner);
        max = glm::max(max, corner);
    }
    return {Between(min, max), [corners = std::move(corners)](Vector2 point) {
                float distance = Far;
                bool inside = false;
                // Starting from the last corner closes the outline. There must be at least one
                // corner.
                Vector2 from = corners.back();
                for (const Vector2& to : corners) {
                    distance = std::min(distance, DistanceToSegment(point, from, to));
                    // A point is inside when an odd number of edges pass to its right.
                    if ((from.y > point.y) != (to.y > point.y)) {
                        // A level edge fails the test above, so this never divides by zero.
                        inside ^= point.x < from.x + (point.y - from.y) / (to.y - from.y) * (to.x - from.x);
                    }
                    from = to;
                }
                return inside ? -distance : distance;
            }};
}

Shape Outline(Shape shape, float width) {
    // The shape's edge is the middle of the band: a circle of radius 36 with a width of 3 covers
    // the radii from 34.5 to 37.5.
    return {Grown(shape.bounds, width / 2), [=](Vector2 point) { return std::abs(shape.distance(point)) - width / 2; }};
}

Shape Intersection(Shape a, Shape b) {
    // The larger distance is negative only where both are. The bounds are those of `a` alone, so
    // passing the smaller shape first saves work.
    return {a.bounds, [=](Vector2 point) { return std::max(a.distance(point), b.distance(point)); }};
}

Color Rgb(uint32_t code, float alpha) {
    return {(code >> 16 & 255) / 255.0f, (code >> 8 & 255) / 255.0f, (code & 255) / 255.0f, alpha};
}

Paint LinearGradient(Vector2 from, Color first, Vector2 to, Color last) {
    return Paint([=](Vector2 point) { return Lerp(first, last, Along(point, from, to)); });
}

Paint RadialGradient(Vector2 center, Color inner, float radius, Color outer) {
    return Paint(
        [=](Vector2 point) { return Lerp(inner, outer, std::min(glm::distance(point, center) / radius, 1.0f)); });
}

void Painter::Fill(const Shape& shape, const Paint& paint, float softness) {
    // The fade ends 0.7 times the softness outside the edge, so this margin holds all of it.
    const Rect area = Grown(shape.bounds, softness + 1);
    const glm::ivec2 min = glm::max(area.Min(), 0.0f);
    const glm::ivec2 max = glm::min(area.Max(), Vector2(picture.Width(), picture.Height()));
    for (int y = min.y; y < max.y; ++y) {
        for (int x = min.x; x < max.x; ++x) {
            const Vector2 point = Vector2(x, y) + 0.5f;
            // Half on the edge itself. A softness of 20 fades over 14 pixels to either side. It
            // divides, so it must be above 0.
            const float coverage = glm::smoothstep(-0.5f, 0.5f, -shape.distance(point) / (softness * 1.4f));
            if (coverage > 0) Blend(x, y, paint.at(point), coverage);
        }
    }
}

void Painter::Text(std::string_view text, Vector2 center, int size, const Paint& paint, float weight) {
    const auto dots = InkOf(text, size, weight);
    Vector2 min(Far), max(-Far);
    for (const InkDot& dot : dots) {
        min = glm::min(min, dot.place);
        max = glm::max(max, dot.place);
    }
    for (const InkDot& dot : dots) {
        // The whole line moves by one whole number of pixels, which keeps the smoothed edges as
        // FreeType made them.
        const glm::ivec2 place = dot.place + glm::floor(center - (min + max) / 2.0f);
        Blend(place.x, place.y, paint.at(place), dot.coverage);
    }
}

void Painter::Overlay(const Picture& other, int left, int bottom) {
    for (int y = 0; y < other.Height(); ++y) {
        for (int x = 0; x < other.Width(); ++x) {
            if (other.At(x, y).a) Blend(left + x, bottom + y, ToColor(other.At(x, y)), 1);
        }
    }
}

void Painter::Blend(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return;
    const Color below = ToColor(picture.At(x, y));
    const float alpha = color.a * coverage;
    // Half-clear white over opaque black gives 0.5 + 1 * 0.5 = 1 and a weight of 0.5 / 1, a middle
    // grey. Over a clear pixel the weight is 0.5 / 0.5 = 1, so the colour hidden there does not
    // tint the edge.
    const float together = alpha + below.a * (1 - alpha);
    if (together <= 0) return;
    Color mixed = Lerp(below, color, alpha / together);
    // The joint alpha is not a mix of the two, so it is set after the Lerp.
    mixed.a = together;
    picture.At(x, y) = ToColor32(mixed);
}

}  // namespace torvane

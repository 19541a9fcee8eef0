// Draws smooth shapes and text into a picture. Lengths are pixels, and y runs up from the lower left corner.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/codecs/picture.h"
#include "engine/scene/geometry.h"

namespace torvane {

// A region, given by how far a point lies outside it (negative inside).
struct Shape {
    Rect bounds;
    std::function<float(Vector2)> distance;
};

Shape RoundedRect(Rect rect, float radius);
Shape Circle(Vector2 center, float radius);
// A stroke with round ends.
Shape Line(Vector2 from, Vector2 to, float width);
Shape Polygon(std::vector<Vector2> corners);
// A band of that width along the shape's edge.
Shape Outline(Shape shape, float width);
Shape Intersection(Shape a, Shape b);

// A colour for each point.
struct Paint {
    Paint(Color color) : at([color](Vector2) { return color; }) {}
    explicit Paint(std::function<Color(Vector2)> at) : at(std::move(at)) {}

    std::function<Color(Vector2)> at;
};

// From 0xRRGGBB.
Color Rgb(uint32_t code, float alpha = 1);
Paint LinearGradient(Vector2 from, Color first, Vector2 to, Color last);
Paint RadialGradient(Vector2 center, Color inner, float radius, Color outer);

class Painter {
public:
    // Transparent to begin with.
    Painter(int width, int height) : picture(width, height) {}

    // Lays paint over what is there. The edge fades over `softness` pixels; a wide one makes a shadow or a glow.
    void Fill(const Shape& shape, const Paint& paint, float softness = 1);
    // One line in the system's font, with its ink centred on `center`. `weight` thickens the strokes, in pixels.
    void Text(std::string_view text, Vector2 center, int size, const Paint& paint, float weight = 0);
    // Lays another picture over this one, with its lower left corner at (x, y).
    void Overlay(const Picture& other, int x = 0, int y = 0);

    const Picture& Result() const { return picture; }

private:
    void Blend(int x, int y, Color color, float coverage);

    Picture picture;
};

}  // namespace torvane

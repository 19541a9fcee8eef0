// The furniture of a card table.
#include <cmath>
#include <numbers>

#include "sample_pictures.h"

namespace torvane {
namespace {

// A rectangle with round ends, `inset` from the edges of a picture of that size.
Shape Stadium(Vector2 size, float inset) {
    // The radius is half of the height that is left: 112 with an inset of 5 leaves 102, and 56 - 5
    // = 51. Shapes of different insets thus share the centres of their round ends, and the rims
    // between them stay even.
    return RoundedRect({inset, inset, size.x - 2 * inset, size.y - 2 * inset}, size.y / 2 - inset);
}

Picture Plaque() {
    const Vector2 size(480, 112);
    Painter painter(size.x, size.y);
    painter.Fill(Stadium(size, 1), LinearGradient({0, size.y}, Rgb(0xF6DC8A), {0, 0}, Rgb(0xA8761C)));
    painter.Fill(Stadium(size, 5), LinearGradient({0, size.y}, Rgb(0x9C2229), {0, 0}, Rgb(0x5E1015)));
    return painter.Result();
}

// Green cloth in a wooden rail.
Picture Felt() {
    const Vector2 size(1240, 640);
    Painter painter(size.x, size.y);
    painter.Fill(Stadium(size, 12), Rgb(0x000000, 0.5f), 22);
    // From here each layer covers the middle of the one before, and what stays visible is a ring:
    // wood from 16 to 44, gold to 47, then the dark gap.
    painter.Fill(Stadium(size, 16), LinearGradient({0, size.y}, Rgb(0x8A5428), {0, 0}, Rgb(0x4A2710)));
    painter.Fill(Outline(Stadium(size, 28), 6), Rgb(0xFFD9A0, 0.16f), 8);
    painter.Fill(Stadium(size, 44), Rgb(0xD9B45C));
    painter.Fill(Stadium(size, 47), Rgb(0x07361F));
    // The wide softness lets the cloth fade into the dark gap instead of ending in a line.
    painter.Fill(Stadium(size, 56), RadialGradient(size / 2.0f, Rgb(0x22935B), 640, Rgb(0x0E5534)), 18);
    painter.Fill(Outline(Stadium(size, 92), 2), Rgb(0xF6DC94, 0.3f));
    return painter.Result();
}

void PaintChip(Painter& painter, Vector2 center, uint32_t color) {
    constexpr int Marks = 8;
    const Shape chip = Circle(center, 56);
    painter.Fill(Circle(center - Vector2(0, 5), 57), Rgb(0x000000, 0.45f), 8);
    painter.Fill(chip, Rgb(color));
    for (int mark = 0; mark < Marks; ++mark) {
        // The marks are 45 degrees apart. Adding center.x, as radians, turns each chip
        // differently.
        const float angle = 2 * std::numbers::pi_v<float> * mark / Marks + center.x;
        const Vector2 out(std::cos(angle), std::sin(angle));
        // With its round ends the stroke spans 42.5 to 67.5 from the centre, and the chip cuts it
        // off at 56.
        painter.Fill(Intersection(Line(center + out * 50.0f, center + out * 60.0f, 15), chip), Rgb(0xFBF6E9));
    }
    painter.Fill(Outline(Circle(center, 35), 2), Rgb(0xFBF6E9, 0.8f));
    painter.Text("福", center, 40, Rgb(0xFBF6E9), 0.8f);
}

Picture Chips() {
    Painter painter(300, 200);
    // Later chips and their shadows fall on the earlier ones, so the last is in front.
    PaintChip(painter, {150, 132}, 0x23508C);
    PaintChip(painter, {72, 88}, 0x26292E);
    PaintChip(painter, {228, 96}, 0xC8892B);
    PaintChip(painter, {154, 72}, 0xB3282D);
    return painter.Result();
}

}  // namespace

void PaintTable(Gallery& gallery) {
    gallery["ui/table/chips"] = Chips();
    gallery["ui/table/felt"] = Felt();
    gallery["ui/table/plaque"] = Plaque();
}

}  // namespace torvane

// The furniture of a card table.
#include "pictures.h"

namespace torvane {
namespace {

// With round ends and a golden rim.
Picture Plate(float width, float height, Color top, Color bottom) {
    Painter painter(width, height);
    const auto plate = [&](float inset) {
        return RoundedRect({inset, inset, width - 2 * inset, height - 2 * inset}, height / 2 - inset);
    };
    painter.Fill(plate(1), LinearGradient({0, height}, Rgb(0xF6DC8A), {0, 0}, Rgb(0xA8761C)));
    painter.Fill(plate(5), LinearGradient({0, height}, top, {0, 0}, bottom));
    return painter.Result();
}

}  // namespace

void PaintTable(Gallery& gallery) {
    // It has no detail, so it may be stretched over any screen.
    Painter felt(128, 128);
    felt.Fill(RoundedRect({-2, -2, 132, 132}, 0), RadialGradient({64, 64}, Rgb(0x1F8A55), 88, Rgb(0x093A26)));
    gallery["table/felt"] = felt.Result();
    gallery["table/plaque"] = Plate(480, 112, Rgb(0x9C2229), Rgb(0x5E1015));
}

}  // namespace torvane

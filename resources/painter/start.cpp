// The pictures of the start scene. The borders of those that are drawn sliced are in resources/start/*.sprites.
#include "pictures.h"

namespace torvane {
namespace {

// Track writes the same colour out again, to give it an alpha.
const Color Gold = Rgb(0xE9C46A);

// `height` is that of the picture, not of the shape: on a tile whose face ends at 300 of 320, the
// top row is already 6% of the way to `bottom`.
Paint TopToBottom(float height, uint32_t top, uint32_t bottom) {
    return LinearGradient({0, height}, Rgb(top), {0, 0}, Rgb(bottom));
}

// A pool of light on felt. It has no detail, so it may be stretched to any screen.
Picture Backdrop() {
    Painter painter(640, 360);
    // Reaching 4 pixels past each side keeps the soft edge out of the picture, which is opaque up
    // to its corners.
    painter.Fill(RoundedRect({-4, -4, 648, 368}, 0), RadialGradient({320, 215}, Rgb(0x1C7A62), 400, Rgb(0x05211F)));
    return painter.Result();
}

Picture Tile(std::string_view face, Color ink) {
    Painter painter(240, 320);
    // The shadow sits 10 pixels lower than the tile. Its fade of 14 pixels just reaches the
    // picture's lower edge, so a softer one would be cut off.
    painter.Fill(RoundedRect({22, 14, 196, 276}, 26), Rgb(0x000000, 0.45f), 20);
    // This layer and the next two all end at 300, so of the lower ones only a strip at the foot
    // shows: 16 pixels of green, then 12 of the darker ivory.
    painter.Fill(RoundedRect({20, 24, 200, 276}, 24), Rgb(0x2E9E6B));
    painter.Fill(RoundedRect({20, 40, 200, 260}, 24), Rgb(0xD9D2BE));
    painter.Fill(RoundedRect({20, 52, 200, 248}, 24), TopToBottom(320, 0xFFFFFF, 0xEFE9D8));
    // (120, 176) is the middle of the face: 20 + 200 / 2 and 52 + 248 / 2.
    painter.Text(face, {120, 176}, 150, ink, 3);
    return painter.Result();
}

// White, to be given any colour.
Picture Rounded() {
    Painter painter(64, 64);
    painter.Fill(RoundedRect({0, 0, 64, 64}, 20), Color::White());
    return painter.Result();
}

Picture Panel() {
    Painter painter(160, 160);
    painter.Fill(RoundedRect({18, 12, 124, 126}, 34), Rgb(0x000000, 0.5f), 22);
    painter.Fill(RoundedRect({20, 20, 120, 120}, 30), Gold);
    // Inset and radius both change by 4, which keeps the rim equally wide around the corners.
    painter.Fill(RoundedRect({24, 24, 112, 112}, 26), Rgb(0xFBF6E9));
    return painter.Result();
}

Picture Button() {
    Painter painter(112, 100);
    // The same shape 6 pixels lower shows as a lip under the button.
    painter.Fill(RoundedRect({1, 1, 110, 92}, 46), Rgb(0xA9701C));
    painter.Fill(RoundedRect({1, 7, 110, 92}, 46), TopToBottom(100, 0xFFE08A, 0xEFAE3A));
    return painter.Result();
}

Picture Track() {
    Painter painter(64, 44);
    const Shape groove = RoundedRect({1, 1, 62, 42}, 21);
    painter.Fill(groove, Rgb(0x031614, 0.85f));
    // The band covers 1 to 3 pixels from the picture's sides, so its outer edge falls on that of
    // the groove.
    painter.Fill(Outline(RoundedRect({2, 2, 60, 40}, 20), 2), Rgb(0xE9C46A, 0.55f));
    return painter.Result();
}

Picture Bar() {
    Painter painter(48, 28);
    painter.Fill(RoundedRect({0, 0, 48, 28}, 14), TopToBottom(28, 0xFFE79B, 0xE9A227));
    return painter.Result();
}

}  // namespace

void PaintStart(Gallery& gallery) {
    gallery["start/backdrop"] = Backdrop();
    gallery["start/red-dragon"] = Tile("中", Rgb(0xC62828));
    gallery["start/green-dragon"] = Tile("發", Rgb(0x1B7A4B));
    gallery["start/rounded"] = Rounded();
    gallery["start/panel"] = Panel();
    gallery["start/button"] = Button();
    gallery["start/track"] = Track();
    gallery["start/bar"] = Bar();
}

}  // namespace torvane

// What can be put into a chat message.
#include "sample_pictures.h"

namespace torvane {
namespace {

constexpr int Side = 96;
// Exact only while Side is even, since this divides integers.
const Vector2 Middle(Side / 2);

Picture Tile(std::string_view face, uint32_t ink) {
    Painter painter(Side, Side);
    painter.Fill(RoundedRect({13, 2, 70, 92}, 10), Rgb(0x2E9E6B));
    painter.Fill(RoundedRect({13, 9, 70, 85}, 10), Rgb(0xCFC7B0));
    // The text below is centred on this face: 15 + 66 / 2 = 48 and 14 + 78 / 2 = 53.
    painter.Fill(RoundedRect({15, 14, 66, 78}, 8), Rgb(0xFFFDF6));
    painter.Text(face, {48, 53}, 54, Rgb(ink), 1.5f);
    return painter.Result();
}

Picture Coin() {
    Painter painter(Side, Side);
    painter.Fill(Circle(Middle, 44), LinearGradient({0, Side}, Rgb(0xFFE08A), {0, 0}, Rgb(0xE39A1F)));
    painter.Fill(Outline(Circle(Middle, 36), 3), Rgb(0xB87412));
    painter.Text("福", Middle, 44, Rgb(0x9A5B08), 1.2f);
    return painter.Result();
}

Picture Stickers() {
    // The order here is the order of the cells from left to right, so the sheet that names them
    // has to follow a change.
    const Picture cells[] = {Tile("中", 0xC62828), Tile("發", 0x1B7A4B), Tile("東", 0x1F3A78), Coin()};
    Painter sheet(Side * static_cast<int>(std::size(cells)), Side);
    for (int i = 0; i < std::ssize(cells); ++i) sheet.Overlay(cells[i], i * Side, 0);
    return sheet.Result();
}

}  // namespace

void PaintStickers(Gallery& gallery) {
    // The emoji are painted into a gallery of their own, so that just the atlas is passed on,
    // under the sample's path. `at` throws if it is not there.
    Gallery packaged;
    PaintEmoji(packaged);
    gallery["ui/texture/app/emoji"] = packaged.at("emoji_atlas");
    gallery["ui/texture/app/stickers"] = Stickers();
}

}  // namespace torvane

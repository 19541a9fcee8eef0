/*
 * Keeps a texture's pixels in main memory and records which rows the back end has to fetch again.
 * Whole pictures and pasted ones pass through `MarkChanged`, which also makes the rows of an RGB24
 * texture opaque; `SetPixel` does both for its one pixel. A render texture has just a size and
 * settings.
 */
#include "engine/render/texture.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/errors.h"
#include "engine/render/graphics.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct WhiteTexture {
    std::shared_ptr<Texture2D> texture;
};

// A coordinate from a script as a whole pixel; anything wild lies far off the screen.
int WholePixel(float value) {
    // Limited before the cast, which is undefined for a float that no int can hold. NaN fails the
    // comparison and becomes -Far.
    constexpr float Far = 1 << 20;
    return static_cast<int>(value > -Far ? std::min(value, Far) : -Far);
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format) : format(format) {
    // `format` must be set by now, as `MarkChanged` reads it.
    SetPicture(Picture(width, height, Color32::White()));
}

Texture2D::Texture2D(Picture picture) { SetPicture(std::move(picture)); }

std::shared_ptr<Texture2D> Texture2D::Decode(ByteView file) { return std::make_shared<Texture2D>(DecodePicture(file)); }

const std::shared_ptr<Texture2D>& Texture2D::White() {
    auto& texture = Slot<WhiteTexture>().texture;
    if (!IsAlive(texture)) texture = std::make_shared<Texture2D>(1, 1);
    return texture;
}

void Texture2D::SetPicture(Picture value) {
    picture = std::move(value);
    // Rows noted for the old picture may lie beyond the new one's height.
    changedRows = {};
    MarkChanged(0, Height());
}

void Texture2D::Paste(const Picture& source, int x, int y) {
    picture.Paste(source, x, y);
    // In 64 bits, so that a large `y` cannot overflow the sum.
    MarkChanged(y, int64_t{y} + source.Height());
}

Color Texture2D::GetPixel(int x, int y) const {
    // A destroyed texture has no pixels, and the clamps below would get an upper bound of -1.
    if (picture.Pixels().empty()) return Color::White();
    return ToColor(picture.At(std::clamp(x, 0, Width() - 1), std::clamp(y, 0, Height() - 1)));
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    if (format == TextureFormat::RGB24) color.a = 1;
    picture.At(x, y) = ToColor32(color);
    changedRows.Include({static_cast<size_t>(y), static_cast<size_t>(y) + 1});
}

bool Texture2D::LoadImage(ByteView file) {
    try {
        // Decoding comes first, so a bad file throws before the texture is touched. The format
        // stays as it was.
        SetPicture(DecodePicture(file));
        return true;
    } catch (const InvalidDataException&) {
        return false;
    }
}

Bytes Texture2D::EncodeToPNG() const {
    return EncodePng(picture, format == TextureFormat::RGB24 ? PngChannels::Rgb : PngChannels::Rgba);
}

Bytes Texture2D::EncodeToJPG(int quality) const { return EncodeJpeg(picture, quality); }

void Texture2D::ReadPixels(const Rect& area) {
    // The size is cut to the texture's, but x and y may lie off the screen, where black is read.
    const int width = std::min(WholePixel(area.width), Width());
    const int height = std::min(WholePixel(area.height), Height());
    if (width <= 0 || height <= 0) return;
    Paste(Graphics::ReadScreen(WholePixel(area.x), WholePixel(area.y), width, height), 0, 0);
}

void Texture2D::MarkChanged(int64_t firstRow, int64_t endRow) {
    // With a height of 8, rows -3 to 7 become 0 to 7, and rows 10 to 14 become the empty range at
    // 8, which changes nothing.
    const auto inside = [&](int64_t row) { return static_cast<size_t>(std::clamp<int64_t>(row, 0, Height())); };
    const IndexRange rows{inside(firstRow), inside(endRow)};
    changedRows.Include(rows);
    if (format != TextureFormat::RGB24) return;
    for (Color32& pixel : picture.Pixels().subspan(rows.begin * Width(), rows.Count() * Width())) pixel.a = 255;
}

RenderTexture::RenderTexture(int width, int height, int depth, int antiAliasing)
    : width(width), height(height), depth(depth), antiAliasing(antiAliasing) {
    // A living render texture thus never has a side of 0, the size it takes when destroyed.
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        throw ArgumentOutOfRangeException(fmt::format("A render texture cannot be {} by {} pixels", width, height));
    }
}

}  // namespace torvane

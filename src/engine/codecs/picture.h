// Pictures in memory, and as PNG and JPEG files. Any thread may call.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace torvane {

// Eight bits a channel; alpha is not premultiplied.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    static constexpr Color32 White() { return {255, 255, 255, 255}; }
    bool operator==(const Color32&) const = default;
};

// Rows run from the bottom up, as y does on the screen.
class Picture {
public:
    // Enough for a phone's photo, and little enough that a few bytes of header cannot ask for gigabytes.
    static constexpr int MaxSide = 16384;
    static constexpr int64_t MaxPixels = 64 << 20;
    static bool IsSoundSize(int64_t width, int64_t height);

    Picture() = default;
    // ArgumentOutOfRangeException unless the size is sound.
    Picture(int width, int height, Color32 fill = {});

    int Width() const { return width; }
    int Height() const { return height; }
    std::span<Color32> Pixels() { return pixels; }
    std::span<const Color32> Pixels() const { return pixels; }
    Color32& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color32& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Copies `source` so that its lower left corner lies at (x, y). What falls outside this picture is left out.
    void Paste(const Picture& source, int64_t x, int64_t y);
    void FlipRows();
    // A copy turned a quarter counter-clockwise.
    Picture TurnedLeft() const;

private:
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

// Reads a PNG or JPEG file, told apart by its first bytes. InvalidDataException when it is neither, is damaged or cut
// short, or claims a size that is not sound.
Picture DecodePicture(ByteView file);

enum class PngChannels { Rgb, Rgba };
Bytes EncodePng(const Picture& picture, PngChannels channels = PngChannels::Rgba);
// `quality` runs from 1 to 100.
Bytes EncodeJpeg(const Picture& picture, int quality = 75);

}  // namespace torvane

/*
 * Holds the pixel grid's bounds checks, copying and turning, and picks the decoder for a picture
 * file by its first bytes. Sizes are checked before memory is taken for them.
 */
#include "engine/codecs/picture.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/errors.h"
#include "engine/codecs/picture_formats.h"

namespace torvane {

// The sides are tested before the product, which therefore cannot overflow. 16384 by 4096 is
// exactly MaxPixels; one more row is refused.
bool Picture::IsSoundSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

Picture::Picture(int width, int height, Color32 fill) : width(width), height(height) {
    if (!IsSoundSize(width, height)) {
        throw ArgumentOutOfRangeException(fmt::format("A picture cannot be {} by {} pixels", width, height));
    }
    pixels.assign(static_cast<size_t>(width) * height, fill);
}

void Picture::Paste(const Picture& source, int64_t x, int64_t y) {
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(x + source.width, width);
    // Without an overlap, `At` below would be given a column outside one of the pictures.
    if (left >= right) return;
    for (int64_t row = std::max<int64_t>(y, 0); row < std::min<int64_t>(y + source.height, height); ++row) {
        // With `x` at -3, column 0 here takes column 3 of the source.
        std::copy_n(&source.At(left - x, row - y), right - left, &At(left, row));
    }
}

void Picture::FlipRows() {
    std::vector<Color32> kept(width);
    // The middle row of an odd height stays where it is.
    for (int low = 0, high = height - 1; low < high; ++low, --high) {
        std::copy_n(&At(0, low), width, kept.data());
        std::copy_n(&At(0, high), width, &At(0, low));
        std::copy_n(kept.data(), width, &At(0, high));
    }
}

Picture Picture::TurnedLeft() const {
    Picture turned(height, width);
    for (int y = 0; y < height; ++y) {
        // In a picture 3 wide and 2 high, (0, 0) goes to (1, 0), from the lower left corner to the
        // lower right.
        for (int x = 0; x < width; ++x) turned.At(height - 1 - y, x) = At(x, y);
    }
    return turned;
}

Picture PictureOfClaimedSize(int64_t width, int64_t height) {
    if (!Picture::IsSoundSize(width, height)) {
        // The constructor makes the same check, but here the file is at fault, so the exception is
        // the one for bad data.
        throw InvalidDataException(fmt::format("The picture claims a size of {} by {} pixels", width, height));
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

Picture DecodePicture(ByteView file) {
    if (AsText(file).starts_with("\x89PNG")) return DecodePng(file);
    if (AsText(file).starts_with("\xFF\xD8")) return DecodeJpeg(file);
    throw InvalidDataException("The picture is neither a PNG nor a JPEG file");
}

}  // namespace torvane

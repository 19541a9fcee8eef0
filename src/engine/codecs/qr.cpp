#include "engine/codecs/qr.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <fmt/format.h>

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"

namespace torvane {
namespace {

// The writer's scale runs from 0 to 8.
constexpr int LevelL = 1, LevelH = 8;

ZXing::BitMatrix Encode(std::string_view text, int width, int height, const QrStyle& style) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(style.margin).setEccLevel(style.robust ? LevelH : LevelL);
    // ASCII reads the same in every character set, and needs no mark that names one.
    if (std::ranges::any_of(text, [](char c) { return c & 0x80; })) writer.setEncoding(ZXing::CharacterSet::UTF8);
    const std::u32string points = ToCodePoints(text);
    try {
        return writer.encode(std::wstring(points.begin(), points.end()), width, height);
    } catch (const std::exception&) {
        throw ArgumentException(fmt::format("A text of {} bytes is too long for a QR code", text.size()));
    }
}

template <class Level>
void Flatten(const Picture& picture, GreyPicture& grey, Level level) {
    grey.width = picture.Width();
    grey.height = picture.Height();
    grey.levels.resize(picture.Pixels().size());
    uint8_t* next = grey.levels.data();
    for (int y = grey.height - 1; y >= 0; --y) {
        const Color32* row = &picture.At(0, y);
        next = std::transform(row, row + picture.Width(), next, level);
    }
}

// In tiles, so that both the rows read and the rows written stay in the cache: column by column, a large picture takes
// six times as long.
GreyPicture TurnedLeft(const GreyPicture& grey) {
    constexpr int Tile = 64;
    GreyPicture turned{grey.height, grey.width, Bytes(grey.levels.size())};
    const auto width = static_cast<size_t>(grey.width), height = static_cast<size_t>(grey.height);
    for (size_t top = 0; top < height; top += Tile) {
        for (size_t left = 0; left < width; left += Tile) {
            for (size_t y = top; y < std::min(top + Tile, height); ++y) {
                const uint8_t* row = &grey.levels[y * width];
                // Column x of the source becomes row (width - 1 - x) of the turned picture, and row y its column y.
                for (size_t x = left; x < std::min(left + Tile, width); ++x)
                    turned.levels[(width - 1 - x) * height + y] = row[x];
            }
        }
    }
    return turned;
}

// Each level the mean of four.
GreyPicture Halved(const GreyPicture& grey) {
    GreyPicture half{grey.width / 2, grey.height / 2, {}};
    half.levels.resize(static_cast<size_t>(half.width) * half.height);
    // A side of one pixel halves to none, and so may the other side of the next halving.
    if (half.levels.empty()) return half;
    uint8_t* next = half.levels.data();
    for (int y = 0; y < half.height; ++y) {
        const uint8_t* upper = &grey.levels[static_cast<size_t>(2 * y) * grey.width];
        const uint8_t* lower = upper + grey.width;
        for (int x = 0; x < half.width; ++x) {
            *next++ = static_cast<uint8_t>((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) / 4);
        }
    }
    return half;
}

std::optional<std::string> Read(const GreyPicture& grey, const ZXing::DecodeHints& hints) {
    constexpr int SmallestCode = 21;
    if (grey.width < SmallestCode || grey.height < SmallestCode) return std::nullopt;
    try {
        const ZXing::Result found =
            ZXing::ReadBarcode({grey.levels.data(), grey.width, grey.height, ZXing::ImageFormat::Lum}, hints);
        if (found.isValid()) return DecodeUtf8(AsBytes(found.text()));
    } catch (const std::exception&) {
        // What confuses the reader is no code.
    }
    return std::nullopt;
}

}  // namespace

Picture DrawQrCode(std::string_view text, int width, int height, const QrStyle& style) {
    if (text.empty()) throw ArgumentException("A QR code cannot hold an empty text");
    if (!Picture::IsSoundSize(width, height)) {
        throw ArgumentOutOfRangeException(fmt::format("A QR code cannot be {} by {} pixels", width, height));
    }
    const ZXing::BitMatrix bits = Encode(text, width, height, style);
    Picture picture(bits.width(), bits.height(), style.background);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            if (bits.get(x, y)) picture.At(x, bits.height() - 1 - y) = style.modules;
        }
    }
    return picture;
}

namespace {

// A copy of a quarter of the width and height, or of a half, or the picture itself, whichever is the smallest that
// keeps 128 levels across: in a smaller one, the modules of a code that fills a small picture run together.
GreyPicture ForTurning(const GreyPicture& grey) {
    constexpr int SmallestSide = 128;
    GreyPicture copy = grey;
    for (int halving = 0; halving < 2 && std::min(copy.width, copy.height) / 2 >= SmallestSide; ++halving) {
        copy = Halved(copy);
    }
    return copy;
}

std::optional<std::string> ReadAnyWayUp(GreyPicture grey, const ZXing::DecodeHints& hints) {
    for (int turn = 0; turn < 4; ++turn) {
        if (auto text = Read(grey, hints)) return text;
        if (turn < 3) grey = TurnedLeft(grey);
    }
    return std::nullopt;
}

}  // namespace

// A picture without a code is searched through on the caller's thread, so the search may cost little more than reading
// a code: the whole picture is read as it is, dark on light and then light on dark. The reader finds some codes of a
// photograph only in one of the four ways up, and a soft code that fills a large photo only in a smaller copy, so a
// copy of a quarter of the width and height, a sixteenth of the work of a read, is then read each way up. A small
// picture, which costs little in any case, is turned less reduced or whole.
std::optional<std::string> ReadQrCode(const Picture& picture) {
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    GreyPicture dark, light;
    // What is transparent counts as white paper.
    Flatten(picture, dark, [](Color32 c) { return 255 - (255 - ZXing::RGBToLum(c.r, c.g, c.b)) * c.a / 255; });
    if (auto text = Read(dark, hints)) return text;
    // Inverted, it counts as black paper under light modules.
    Flatten(picture, light, [](Color32 c) { return 255 - ZXing::RGBToLum(c.r, c.g, c.b) * c.a / 255; });
    if (auto text = Read(light, hints)) return text;
    for (const GreyPicture* grey : {&dark, &light}) {
        if (auto text = ReadAnyWayUp(ForTurning(*grey), hints)) return text;
    }
    return std::nullopt;
}

void GreyPicture::TakeBlueOf(const Picture& picture) {
    Flatten(picture, *this, [](Color32 color) { return color.b; });
}

std::optional<std::string> ScanCameraFrame(const GreyPicture& frame) {
    const auto hints = ZXing::DecodeHints().setTryRotate(false);
    if (auto text = Read(TurnedLeft(frame), hints)) return text;
    return Read(frame, hints);
}

}  // namespace torvane

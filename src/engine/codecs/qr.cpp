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

GreyPicture TurnedLeft(const GreyPicture& grey) {
    GreyPicture turned{grey.height, grey.width, Bytes(grey.levels.size())};
    uint8_t* next = turned.levels.data();
    for (int x = grey.width - 1; x >= 0; --x) {
        for (int y = 0; y < grey.height; ++y) *next++ = grey.levels[static_cast<size_t>(y) * grey.width + x];
    }
    return turned;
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

// The reader finds some codes of a photograph only in one of the four ways up, so each is tried.
std::optional<std::string> ReadAnyWayUp(GreyPicture grey, const ZXing::DecodeHints& hints) {
    for (int turn = 0; turn < 4; ++turn) {
        if (auto text = Read(grey, hints)) return text;
        if (turn < 3) grey = TurnedLeft(grey);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadQrCode(const Picture& picture) {
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    GreyPicture grey;
    // What is transparent counts as white paper.
    Flatten(picture, grey, [](Color32 c) { return 255 - (255 - ZXing::RGBToLum(c.r, c.g, c.b)) * c.a / 255; });
    if (auto text = ReadAnyWayUp(std::move(grey), hints)) return text;
    // Inverted, it counts as black paper under light modules.
    Flatten(picture, grey, [](Color32 c) { return 255 - ZXing::RGBToLum(c.r, c.g, c.b) * c.a / 255; });
    return ReadAnyWayUp(std::move(grey), hints);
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

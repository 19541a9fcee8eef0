/*
 * Converts between PNG files and pictures through spng. PNG rows run from the top down and those
 * of a picture from the bottom up, so decoding flips the rows afterwards, while encoding packs
 * them in reverse beforehand. Library results go through one check that turns a failure into an
 * exception, and the contexts free themselves on the way out.
 */
#include <spng.h>

#include <memory>
#include <string>

#include "base/errors.h"
#include "engine/codecs/picture_formats.h"

namespace torvane {
namespace {

// For text and colour profiles, which are compressed too and which nothing here reads.
constexpr size_t MaxChunkBytes = 16 << 20;

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

void Check(int result) {
    if (result != SPNG_OK) throw InvalidDataException(std::string("Bad PNG picture: ") + spng_strerror(result));
}

// The encoder hands over the file in pieces, in order; `file` is the pointer given to
// spng_set_png_stream.
int Append(spng_ctx*, void* file, void* data, size_t length) {
    auto& bytes = *static_cast<Bytes*>(file);
    bytes.insert(bytes.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
    return SPNG_OK;
}

}  // namespace

Picture DecodePng(ByteView file) {
    const Context context(spng_ctx_new(0), spng_ctx_free);
    // The limits must be set before spng_get_ihdr starts reading the file.
    Check(spng_set_chunk_limits(context.get(), MaxChunkBytes, MaxChunkBytes));
    Check(spng_set_png_buffer(context.get(), file.data(), file.size()));
    spng_ihdr header{};
    Check(spng_get_ihdr(context.get(), &header));

    // The size is checked before the pixels are allocated, and decoding starts only after that.
    Picture picture = PictureOfClaimedSize(header.width, header.height);
    const auto pixels = picture.Pixels();
    // Whatever the file's own colour type, the output is four bytes a pixel, the layout of
    // Color32, so the buffer fits exactly: 3 by 2 pixels take 24 bytes. The last flag applies a
    // transparency chunk to the alpha.
    Check(spng_decode_image(context.get(), pixels.data(), pixels.size_bytes(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
    picture.FlipRows();
    return picture;
}

Bytes EncodePng(const Picture& picture, PngChannels channels) {
    const bool hasAlpha = channels == PngChannels::Rgba;
    const size_t pixelBytes = hasAlpha ? 4 : 3;
    // A picture of 100 by 50 takes 20,000 bytes with alpha and 15,000 without.
    Bytes rows(picture.Pixels().size() * pixelBytes);
    uint8_t* next = rows.data();
    for (int y = picture.Height() - 1; y >= 0; --y) {
        const Color32* pixel = &picture.At(0, y);
        for (const Color32* end = pixel + picture.Width(); pixel != end; ++pixel) {
            *next++ = pixel->r;
            *next++ = pixel->g;
            *next++ = pixel->b;
            // Without alpha the colours are written as they are, not blended with a background.
            if (hasAlpha) *next++ = pixel->a;
        }
    }

    Bytes file;
    const Context context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_ihdr header{
        .width = static_cast<uint32_t>(picture.Width()),
        .height = static_cast<uint32_t>(picture.Height()),
        .bit_depth = 8,
        .color_type = static_cast<uint8_t>(hasAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR)};
    Check(spng_set_png_stream(context.get(), Append, &file));
    Check(spng_set_ihdr(context.get(), &header));
    // Trying every filter on every row takes several times as long and gains little on screens and drawings.
    Check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP));
    // SPNG_FMT_PNG says that the rows already have the header's format, so `pixelBytes` and the
    // colour type must agree. Finalizing writes the chunk that ends the file.
    Check(spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
    return file;
}

}  // namespace torvane

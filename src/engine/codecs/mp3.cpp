/*
 * Decodes a whole MP3 file into interleaved float samples. The file is fed to mpg123 in one piece
 * and decoded frame by frame; the format is taken when the decoder announces it, and each frame's
 * samples are appended. Where the last decoded frame ends then shows whether the file stops within
 * another one.
 */
#include "engine/codecs/mp3.h"

#include <mpg123.h>

#include <memory>

#include "base/errors.h"

namespace torvane {
namespace {

constexpr size_t MaxSamples = (256 << 20) / sizeof(float);
constexpr uint8_t FrameStart = 0xFF;

[[noreturn]] void Refuse(const std::string& reason) { throw InvalidDataException("Bad MP3 sound: " + reason); }

void TakeFormat(mpg123_handle* decoder, DecodedSound& sound) {
    // All samples share one channel count and frequency, so a new format is accepted only before
    // the first sample.
    if (!sound.samples.empty()) Refuse("its format changes midway");
    long frequency = 0;
    int encoding = 0;
    mpg123_getformat(decoder, &frequency, &sound.channels, &encoding);
    if (encoding != MPG123_ENC_FLOAT_32) Refuse("the decoder gives no floating-point samples");
    sound.frequency = static_cast<int>(frequency);
}

// A frame at byte 1000 that is 417 bytes long ends at 1417, the index of the first byte after it.
size_t EndOfFrame(mpg123_handle* decoder) {
    mpg123_frameinfo frame{};
    mpg123_info(decoder, &frame);
    return static_cast<size_t>(mpg123_framepos(decoder) + frame.framesize);
}

}  // namespace

DecodedSound DecodeMp3(ByteView file) {
    const std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> owner(mpg123_new(nullptr, nullptr), mpg123_delete);
    mpg123_handle* decoder = owner.get();
    if (!decoder) Refuse("there is no decoder");
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_NO_RESYNC, 0);
    mpg123_open_feed(decoder);
    if (file.empty() || mpg123_feed(decoder, file.data(), file.size()) != MPG123_OK) Refuse("it is empty or too long");

    DecodedSound sound;
    size_t end = 0;
    for (;;) {
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int status = mpg123_decode_frame(decoder, nullptr, &audio, &bytes);
        // The decoder already has the whole file, so a wish for more means the end, whether clean
        // or within a frame.
        if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
        if (status == MPG123_NEW_FORMAT) {
            TakeFormat(decoder, sound);
            continue;
        }
        if (status != MPG123_OK) Refuse(mpg123_strerror(decoder));
        const auto* first = reinterpret_cast<const float*>(audio);
        sound.samples.insert(sound.samples.end(), first, first + bytes / sizeof(float));
        if (sound.samples.size() > MaxSamples) Refuse("it would take more than 256 MiB");
        // A frame that is not decoded leaves `end` at the byte after the last good one, where the
        // check below looks.
        end = EndOfFrame(decoder);
    }
    if (sound.samples.empty()) Refuse("it holds no sound");
    // A tag may follow the last frame; the beginning of another frame may not.
    if (end < file.size() && file[end] == FrameStart) Refuse("it is cut short");
    return sound;
}

}  // namespace torvane

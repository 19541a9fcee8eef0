#include "sandbox/made_media.h"

#include <gif_lib.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "base/errors.h"
#include "base/text.h"

namespace torvane::sandbox {
namespace {

using std::numbers::pi;
using Palette = std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)>;

void Check(bool sound) {
    if (!sound) throw ArgumentException("The encoder refused its input");
}

Palette MakePalette(const std::vector<Color32>& colors) {
    GifColorType table[256]{};
    for (size_t i = 0; i < colors.size(); ++i) table[i] = {colors[i].r, colors[i].g, colors[i].b};
    const int count = 1 << GifBitSize(static_cast<int>(colors.size()));
    return {colors.empty() ? nullptr : GifMakeMapObject(count, table), GifFreeMapObject};
}

int Append(GifFileType* gif, const GifByteType* bytes, int length) {
    Bytes& file = *static_cast<Bytes*>(gif->UserData);
    file.insert(file.end(), bytes, bytes + length);
    return length;
}

void PutLoopCount(GifFileType* gif, int count, const std::string& extension) {
    const uint8_t block[] = {1, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    Check(extension.size() == 11 && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) &&
          EGifPutExtensionBlock(gif, 11, extension.data()) && EGifPutExtensionBlock(gif, 3, block) &&
          EGifPutExtensionTrailer(gif));
}

// Interlacing stores the rows in four passes: every eighth, those midway between them, and so on.
int PassOf(int row) { return row % 8 == 0 ? 0 : row % 4 == 0 ? 1 : row % 2 == 0 ? 2 : 3; }

void PutFrame(GifFileType* gif, Gif::Frame frame) {
    const GraphicsControlBlock control{static_cast<int>(frame.disposal), false, frame.delay, frame.transparent};
    GifByteType block[4];
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&control, block)), block));

    const int height = static_cast<int>(frame.pixels.size()) / frame.width;
    // The encoder forgets the last frame's palette without freeing it.
    GifFreeMapObject(std::exchange(gif->Image.ColorMap, nullptr));
    Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, height, frame.interlaced,
                           MakePalette(frame.palette).get()));
    for (int pass = 0; pass < 4; ++pass) {
        for (int row = 0; row < height; ++row) {
            if ((frame.interlaced ? PassOf(row) : 0) != pass) continue;
            Check(EGifPutLine(gif, &frame.pixels[static_cast<size_t>(row) * frame.width], frame.width));
        }
    }
}

enum DieColor : uint8_t { Nothing, Ivory, Edge, Red, Blue };

// (x, y) is seen from the die's middle, with its sides at -1 and 1.
DieColor DieAt(double x, double y, int face) {
    constexpr double Round = 0.3, Spread = 0.5;
    const double outside =
        std::hypot(std::max(std::abs(x) - 1 + Round, 0.0), std::max(std::abs(y) - 1 + Round, 0.0)) - Round;
    if (outside > 0) return Nothing;
    if (outside > -0.07) return Edge;
    const auto pip = [&](double px, double py) { return std::hypot(x - px, y - py) < (face == 1 ? 0.34 : 0.19); };
    const auto pair = [&](double px, double py) { return pip(px, py) || pip(-px, -py); };
    const bool marked = (face % 2 == 1 && pip(0, 0)) || (face >= 2 && pair(Spread, Spread)) ||
                        (face >= 4 && pair(Spread, -Spread)) || (face == 6 && pair(Spread, 0));
    if (!marked) return Ivory;
    return face == 1 || face == 4 ? Red : Blue;
}

}  // namespace

std::vector<int16_t> Hum(std::string_view text) {
    constexpr double Scale[] = {392.0, 440.0, 523.3, 587.3, 659.3};
    std::vector<int16_t> samples;
    for (const char32_t character : ToCodePoints(text)) {
        const double step = 2 * pi * Scale[character % std::size(Scale)] / VoiceFrequency;
        for (int i = 0; i < SamplesPerNote; ++i) {
            samples.push_back(static_cast<int16_t>(12000 * std::sin(pi * i / SamplesPerNote) * std::sin(step * i)));
        }
    }
    return samples;
}

Bytes EncodeMp3(std::span<const int16_t> samples) {
    const std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> owner(lame_init(), lame_close);
    lame_global_flags* lame = owner.get();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, VoiceFrequency);
    lame_set_out_samplerate(lame, VoiceFrequency);
    lame_set_brate(lame, 32);
    lame_set_bWriteVbrTag(lame, 0);
    Check(lame_init_params(lame) == 0);

    Bytes file(samples.size() * 2 + 16384);
    const int room = static_cast<int>(file.size());
    const int body =
        lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()), file.data(), room);
    Check(body >= 0);
    const int tail = lame_encode_flush(lame, file.data() + body, room - body);
    Check(tail >= 0);
    file.resize(body + tail);
    return file;
}

Bytes Gif::Encode() const {
    Bytes file;
    int error = 0;
    const auto close = [](GifFileType* gif) { EGifCloseFile(gif, nullptr); };
    std::unique_ptr<GifFileType, decltype(close)> gif(EGifOpen(&file, Append, &error), close);
    EGifSetGifVersion(gif.get(), true);
    Check(EGifPutScreenDesc(gif.get(), width, height, 8, 0, MakePalette(palette).get()));
    if (loopCount) PutLoopCount(gif.get(), *loopCount, loopExtension);
    for (const Frame& frame : frames) PutFrame(gif.get(), frame);
    gif.reset();  // which writes the file's last byte
    return file;
}

Gif RollingDie() {
    constexpr int Side = 240, Steps = 6;
    constexpr double HalfDie = 66, Hop = 36;
    Gif gif{Side, Side, {{}, {252, 248, 236}, {196, 184, 156}, {204, 44, 44}, {32, 64, 140}}, {}, 0};
    for (int index = 0; index < 6 * Steps; ++index) {
        const double phase = static_cast<double>(index % Steps) / Steps;
        const double cos = std::cos(phase * pi / 2), sin = std::sin(phase * pi / 2);
        Gif::Frame& frame = gif.frames.emplace_back(Gif::Frame{
            .width = Side, .delay = phase == 0 ? 50 : 5, .disposal = Gif::Disposal::Clear, .transparent = Nothing});
        for (int row = 0; row < Side; ++row) {
            for (int column = 0; column < Side; ++column) {
                const double x = (column - Side / 2) / HalfDie;
                const double y = (row - (Side + Hop) / 2 + Hop * std::sin(phase * pi)) / HalfDie;
                frame.pixels.push_back(DieAt(x * cos + y * sin, y * cos - x * sin, index / Steps + 1));
            }
        }
    }
    return gif;
}

}  // namespace torvane::sandbox

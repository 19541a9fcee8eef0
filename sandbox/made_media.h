// Sounds and animations that are made on the spot, for the sandbox to serve and for tests to read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codecs/picture.h"

namespace torvane::sandbox {

inline constexpr int VoiceFrequency = 16000;
inline constexpr int SamplesPerNote = VoiceFrequency / 5;

// What stands in for a voice: a note for each character of the text, in one channel.
std::vector<int16_t> Hum(std::string_view text);
// One channel at VoiceFrequency.
Bytes EncodeMp3(std::span<const int16_t> samples);

// A GIF file, as it is laid out. Places count from the upper left corner.
struct Gif {
    enum class Disposal { Keep = 1, Clear = 2, Restore = 3 };

    struct Frame {
        int width = 0;
        Bytes pixels;   // indices into the palette, row by row
        int delay = 0;  // hundredths of a second
        int left = 0;
        int top = 0;
        Disposal disposal = Disposal::Keep;
        int transparent = -1;
        bool interlaced = false;
        std::vector<Color32> palette;  // in place of the file's
    };

    Bytes Encode() const;

    int width = 0;
    int height = 0;
    std::vector<Color32> palette;
    std::vector<Frame> frames;
    std::optional<int> loopCount;
    std::string loopExtension = "NETSCAPE2.0";  // the application extension that holds the loop count
};

// A die that hops and shows its six faces, for ever.
Gif RollingDie();

}  // namespace torvane::sandbox

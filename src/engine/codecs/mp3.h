// MP3 files. Any thread may call.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace torvane {

struct DecodedSound {
    std::vector<float> samples;  // from -1 to 1, the channels interleaved
    int channels = 0;
    int frequency = 0;
};

// InvalidDataException when the file is no MP3, is damaged, ends within a frame, or would take more than 256 MiB.
DecodedSound DecodeMp3(ByteView file);

}  // namespace torvane

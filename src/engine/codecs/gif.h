// Animated GIF files. Any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/codecs/picture.h"

namespace torvane {

// Gives the frames one by one, each as the whole picture that a viewer sees at that moment.
class GifReader {
public:
    // What all the frames of one file may take in memory.
    static constexpr int64_t MaxBytes = 256 << 20;

    struct Frame {
        Picture picture;
        float delay = 0;  // seconds; a tenth of a second for every frame of a file that sets no delay at all
    };

    // `file` must outlive the reader. InvalidDataException when it is no GIF, is cut short, has no frame, or its frames
    // would take more than MaxBytes; all of that is known before a pixel is decoded.
    explicit GifReader(ByteView file);
    ~GifReader();

    int Width() const { return canvas.Width(); }
    int Height() const { return canvas.Height(); }
    // How often the frames are shown: 0 for ever, and once when the file does not say.
    int LoopCount() const { return loopCount; }

    // Nothing after the last frame. InvalidDataException when this one is damaged.
    std::optional<Frame> Next();

private:
    class Records;

    std::unique_ptr<Records> records;
    Picture canvas;  // what the next frame is drawn over
    int loopCount = 1;
    std::optional<float> delayOfEveryFrame;  // in place of the file's delays, when it sets none
};

}  // namespace torvane

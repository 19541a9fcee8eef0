// The decoders behind `DecodePicture`.
#pragma once

#include "engine/codecs/picture.h"

namespace torvane {

// A transparent picture of the size that a file's header gives. InvalidDataException when that is not sound.
Picture PictureOfClaimedSize(int64_t width, int64_t height);

Picture DecodePng(ByteView file);
Picture DecodeJpeg(ByteView file);

}  // namespace torvane

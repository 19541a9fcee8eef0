// QR codes. Any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/codecs/picture.h"

namespace torvane {

struct QrStyle {
    Color32 background = Color32::White();
    Color32 modules{0, 0, 0, 255};
    int margin = 4;       // the least quiet zone, in modules
    bool robust = false;  // error-correction level H in place of L
};

// The code of a UTF-8 text, upright and centred, with modules of as many whole pixels as fit. The picture has the size
// asked for, or more where the code needs it. ArgumentException for an empty text, one that is too long for a code, and
// a size that is not sound.
Picture DrawQrCode(std::string_view text, int width, int height, const QrStyle& style = {});

// The text of a code that lies in the picture at any angle, dark on light or light on dark.
std::optional<std::string> ReadQrCode(const Picture& picture);

// A byte a pixel, with the rows from the top down.
struct GreyPicture {
    // Takes the blue channel, which is the quickest way from a camera's frame to something that can be read. The
    // memory is reused.
    void TakeBlueOf(const Picture& picture);

    int width = 0;
    int height = 0;
    Bytes levels;
};

// The text of a barcode of any format in a camera's frame. A phone's sensor lies on its side, so the frame is tried
// turned a quarter counter-clockwise first, and then as it is.
std::optional<std::string> ScanCameraFrame(const GreyPicture& frame);

}  // namespace torvane

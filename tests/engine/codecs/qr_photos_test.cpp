// Codes as a camera would see them on paper: turned, near or far, soft, grainy and dim. The pictures are drawn here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/codecs/qr.h"

namespace torvane {
namespace {

struct Shot {
    int width, height;
    float degrees;    // the code's turn, counter-clockwise
    float side;       // the code's side in pixels of the picture
    float blur;       // radius of a box blur, in pixels
    int grain;        // the largest change that noise makes to a level
    int dark, light;  // the levels of dark modules and of the paper
    bool inverted = false;
};

// Grey paper under uneven light, the code on it, then the lens and the sensor.
Picture Photograph(const Shot& shot, std::string_view text) {
    const Picture code = DrawQrCode(text, 1, 1, {.margin = 2});
    std::vector<float> levels(static_cast<size_t>(shot.width) * shot.height);
    const float turn = shot.degrees * std::numbers::pi_v<float> / 180, cosine = std::cos(turn), sine = std::sin(turn);
    const float scale = code.Width() / shot.side;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const float dx = x - shot.width / 2.0f, dy = y - shot.height / 2.0f;
            const float u = (cosine * dx + sine * dy) * scale + code.Width() / 2.0f;
            const float v = (-sine * dx + cosine * dy) * scale + code.Height() / 2.0f;
            const bool inside = u >= 0 && v >= 0 && u < code.Width() && v < code.Height();
            const bool dark = inside && code.At(static_cast<int>(u), static_cast<int>(v)).r < 128;
            const float light =
                0.75f + 0.25f * static_cast<float>(x + y) / static_cast<float>(shot.width + shot.height);
            levels[static_cast<size_t>(y) * shot.width + x] = (dark != shot.inverted ? shot.dark : shot.light) * light;
        }
    }
    const int radius = static_cast<int>(shot.blur);
    for (int pass = 0; pass < 2 && radius > 0; ++pass) {
        // Rows, then columns, of a running mean.
        std::vector<float> out(levels.size());
        const bool rows = pass == 0;
        const int lines = rows ? shot.height : shot.width, length = rows ? shot.width : shot.height;
        for (int line = 0; line < lines; ++line) {
            const auto at = [&](int i) -> float& {
                i = std::clamp(i, 0, length - 1);
                return levels[rows ? static_cast<size_t>(line) * shot.width + i
                                   : static_cast<size_t>(i) * shot.width + line];
            };
            float sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += at(i);
            for (int i = 0; i < length; ++i) {
                out[rows ? static_cast<size_t>(line) * shot.width + i : static_cast<size_t>(i) * shot.width + line] =
                    sum / (2 * radius + 1);
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
        levels = std::move(out);
    }
    Picture picture(shot.width, shot.height);
    uint32_t noise = 7;
    for (size_t i = 0; i < levels.size(); ++i) {
        noise = noise * 1664525 + 1013904223;
        const int grain = shot.grain ? static_cast<int>(noise >> 16) % (2 * shot.grain + 1) - shot.grain : 0;
        const auto level = static_cast<uint8_t>(std::clamp(static_cast<int>(levels[i]) + grain, 0, 255));
        picture.Pixels()[i] = {level, level, level, 255};
    }
    return picture;
}

constexpr std::string_view Text = "https://torvane.example/room/7?seat=3";

// Paper, and a code on it: sharp and bright, soft, or dim and light on dark.
Shot Sharp(float degrees, float side) { return {800, 600, degrees, side, 0, 0, 40, 220}; }
Shot Soft(float degrees, float side) { return {800, 600, degrees, side, side / 150, 10, 70, 190}; }
Shot Dim(float degrees, float side) { return {800, 600, degrees, side, side / 100, 16, 90, 170, true}; }

TEST(QrPhotos, CodesAtAnyAngleNearOrFarSoftOrDimAreRead) {
    std::vector<Shot> shots;
    for (const float degrees : {0.0f, 30.0f, 137.0f, 250.0f}) {
        for (const float side : {90.0f, 210.0f}) shots.insert(shots.end(), {Sharp(degrees, side), Soft(degrees, side)});
        shots.push_back(Dim(degrees, 90));
    }
    // A soft code that fills most of a large picture is found only in the smaller copy.
    for (const float degrees : {0.0f, 90.0f, 180.0f}) {
        shots.insert(shots.end(), {Sharp(degrees, 550), Soft(degrees, 550), Dim(degrees, 550)});
    }
    for (const Shot& shot : shots) {
        EXPECT_EQ(ReadQrCode(Photograph(shot, Text)), Text)
            << shot.degrees << " degrees, " << shot.side << " pixels, blur " << shot.blur
            << (shot.inverted ? ", inverted" : "");
    }
    Shot empty = Sharp(0, 0.001f);
    EXPECT_EQ(ReadQrCode(Photograph(empty, Text)), std::nullopt);
}

}  // namespace
}  // namespace torvane

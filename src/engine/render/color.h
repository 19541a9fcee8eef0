/*
 * Converts colours between floats and bytes, and blends them.
 */
#pragma once

#include "engine/codecs/picture.h"
#include "engine/scene/geometry.h"

namespace torvane {

// Clamps and rounds. A channel that is not a number becomes 0.
constexpr Color32 ToColor32(const Color& color) {
    // The range is tested before the cast, since casting a float outside the byte's range is
    // undefined. 0.5 gives 127.5 + 0.5, so 128.
    const auto byte = [](float value) {
        return static_cast<uint8_t>(value >= 1 ? 255 : value > 0 ? value * 255 + 0.5f : 0);
    };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

constexpr Color ToColor(Color32 color) {
    return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

// `t` is not clamped: values outside 0 to 1 go past the ends.
constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace torvane

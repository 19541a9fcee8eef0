#pragma once

#include "engine/render/font.h"
#include "engine/scene/geometry.h"

namespace torvane {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The anchor's point as a fraction of a rectangle, from its lower left corner.
inline Vector2 AnchorPivot(TextAnchor anchor) {
    const int index = static_cast<int>(anchor);
    return {static_cast<float>(index % 3) / 2, 1 - static_cast<float>(index / 3) / 2};
}

enum class HorizontalWrap { Wrap, Overflow };
// Truncating drops the lines that do not fit, but never the first.
enum class VerticalWrap { Truncate, Overflow };

// How a text is set. Sizes are in the units of its rectangle.
struct TextSettings {
    int fontSize = 14;
    FontStyle style = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    HorizontalWrap horizontalWrap = HorizontalWrap::Wrap;
    VerticalWrap verticalWrap = VerticalWrap::Truncate;
    bool richText = true;
    // In place of `fontSize`, the largest size between these two at which all of the text fits.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
};

}  // namespace torvane

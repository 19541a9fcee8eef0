// For tests that look at real pixels, drawn off-screen. Link with USES test_pixels.
#pragma once

#include <ostream>
#include <string_view>

#include "engine/render/color.h"
#include "engine/render/graphics.h"
#include "support/engine_test.h"

namespace torvane {

// Gives the running engine a screen of that size and the OpenGL ES back end. Call it again after `Restart`.
void DrawOffscreen(int width, int height);

// Of the last frame, from the lower left corner.
Color32 PixelAt(float x, float y);
inline Color32 PixelAt(Vector2 place) { return PixelAt(place.x, place.y); }
// How many pixels of `area` are within `tolerance` of `color` in red, green and blue.
int CountPixels(const Rect& area, Color color, int tolerance = 8);
// EXPECT_THAT(PixelAt(10, 10), IsColor({1, 0, 0}));
::testing::Matcher<Color32> IsColor(Color color, int tolerance = 3);

// Saves the last frame as screenshots/<name>.png in the build folder, for a person to look at.
void SaveScreenshot(std::string_view name);

void PrintTo(const Color32& color, std::ostream* out);

// Any engine fixture with a small screen that is really drawn.
template <class Fixture, int Width = 320, int Height = 240>
class WithPixels : public Fixture {
protected:
    WithPixels() { DrawOffscreen(Width, Height); }
};

using PixelTest = WithPixels<EngineTest>;

}  // namespace torvane

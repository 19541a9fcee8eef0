/*
 * Opens a headless window and reads the drawn frame back, for tests to compare, count or save its
 * pixels. The checks on colour share IsNear, so a tolerance means the same in each.
 */
#include "support/pixels/pixel_test.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "base/files.h"
#include "engine/devices/window.h"

namespace torvane {
namespace {

// The channel that differs most decides, and alpha is ignored: (250, 3, 0) against (255, 0, 0)
// differs by 5, which is near at a tolerance of 8 but not at 3.
bool IsNear(Color32 a, Color32 b, int tolerance) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= tolerance;
}

MATCHER_P2(IsNearColor, color, tolerance, "") { return IsNear(arg, color, tolerance); }

}  // namespace

void DrawOffscreen(int width, int height) {
#if __has_feature(thread_sanitizer)
    // The sanitizer cannot see how Mesa's drawing threads hand over their work, and would report it as a race.
    setenv("LP_NUM_THREADS", "0", 1);
#endif
    Screen::Resize(width, height);
    Window::Open({.headless = true});
}

Color32 PixelAt(float x, float y) { return Graphics::ReadScreen(x, y, 1, 1).At(0, 0); }

int CountPixels(const Rect& area, Color color, int tolerance) {
    const Picture picture = Graphics::ReadScreen(area.x, area.y, area.width, area.height);
    const Color32 wanted = ToColor32(color);
    return std::ranges::count_if(picture.Pixels(), [&](Color32 pixel) { return IsNear(pixel, wanted, tolerance); });
}

::testing::Matcher<Color32> IsColor(Color color, int tolerance) { return IsNearColor(ToColor32(color), tolerance); }

void SaveScreenshot(std::string_view name) {
    Files::CreateFolder(TORVANE_SCREENSHOTS);
    // Replaces an earlier screenshot of the same name.
    Files::Replace(fmt::format("{}/{}.png", TORVANE_SCREENSHOTS, name),
                   EncodePng(Graphics::ReadScreen(), PngChannels::Rgb), Files::Durability::Cached);
}

// GoogleTest finds this by argument-dependent lookup and uses it to print colours in failure
// messages.
void PrintTo(const Color32& color, std::ostream* out) {
    *out << fmt::format("({}, {}, {}, {})", color.r, color.g, color.b, color.a);
}

}  // namespace torvane

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/geometry.h"

union SDL_Event;

namespace torvane {

// Turns a window's mouse, touch and key events into the engine's. On a simulated phone the mouse is a finger.
class WindowInput {
public:
    // `area` is where the screen is shown in a window of `windowSize`. Other events are ignored.
    void Take(const SDL_Event& event, Vector2 windowSize, const Rect& area);

private:
    int FingerIndex(int64_t id);

    std::vector<std::optional<int64_t>> fingers;  // SDL's id of each finger that is down
};

}  // namespace torvane

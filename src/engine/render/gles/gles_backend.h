#pragma once

#include <memory>

#include "engine/render/backend.h"

namespace torvane {

// An OpenGL ES 3 context, current on the main thread for as long as this lives, and the window that it draws to.
class GlesSurface {
public:
    virtual ~GlesSurface() = default;
    // Where in the window the screen is shown, in pixels. Empty when nobody can see it.
    virtual Rect ScreenArea() const = 0;
    virtual void Swap() = 0;
};

// The screen is a buffer of the back end's own, which is copied to the window. So it can be read at any time, and its
// size need not be the window's.
std::unique_ptr<GraphicsBackend> MakeGlesBackend(std::shared_ptr<GlesSurface> surface);

}  // namespace torvane

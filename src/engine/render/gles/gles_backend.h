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
    // Whether the screen may be drawn straight into the window's own buffer when it fills the window pixel for pixel:
    // the buffer has a depth buffer, and keeps its pixels through a swap, so that the last frame can still be read.
    virtual bool KeepsItsFrames() const = 0;
    virtual void Swap() = 0;
};

// Where the screen fills a window that keeps its frames, it is drawn there. Elsewhere, as in a window of another shape
// or without one, it is a buffer of the back end's own, copied to the window if there is one. Either way the last
// frame can be read at any time.
std::unique_ptr<GraphicsBackend> MakeGlesBackend(std::shared_ptr<GlesSurface> surface);

}  // namespace torvane

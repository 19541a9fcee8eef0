// What the engine needs of a graphics library. A back end keeps its own copy of each mesh, texture and shader that it
// is shown, for as long as that asset lives.
#pragma once

#include <optional>

#include "engine/codecs/picture.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace torvane {

// The draw calls of one camera, or of the overlays.
struct RenderPass {
    RenderTexture* target = nullptr;  // null: the screen
    Rect viewport;                    // whole pixels, inside the target
    std::optional<Color> clearColor;
    bool clearDepth = false;
    bool testDepth = false;
    Matrix4 view{1};
    Matrix4 projection{1};
};

// What a back end did to the screen from one BeginFrame to the end of the Present after it.
struct ScreenWork {
    int fullClears = 0;     // of the whole screen, colour or depth or both
    int partialClears = 0;  // of a camera's viewport
    int copies = 0;         // of the screen onto the window
};

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;

    // Makes the screen black and of that size.
    virtual void BeginFrame(int width, int height) = 0;
    virtual void BeginPass(const RenderPass& pass) = 0;
    // The call has a living material and at least one triangle, all of them the mesh's. `changes` is what happened to
    // the mesh since it was last drawn.
    virtual void Draw(const DrawCall& call, const Mesh::Changes& changes) = 0;
    virtual void EndPass() = 0;
    // Shows the frame. It can still be read afterwards.
    virtual void Present() = 0;

    // Fills `picture` from the screen's pixels from (x, y) on, leaving alone those that lie outside the screen.
    virtual void ReadScreen(int x, int y, Picture& picture) = 0;

    virtual ScreenWork LastFrame() const { return {}; }
};

}  // namespace torvane

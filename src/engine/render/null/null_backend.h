#pragma once

#include "engine/render/backend.h"

namespace torvane {

// Draws nothing, so the screen reads as black.
class NullBackend final : public GraphicsBackend {
public:
    void BeginFrame(int, int) override {}
    void BeginPass(const RenderPass&) override {}
    void Draw(const DrawCall&, const Mesh::Changes&) override {}
    void EndPass() override {}
    void Present() override {}
    void ReadScreen(int, int, Picture&) override {}
};

}  // namespace torvane

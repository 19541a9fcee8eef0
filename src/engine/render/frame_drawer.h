#pragma once

#include <memory>
#include <vector>

#include "engine/render/backend.h"
#include "engine/render/graphics.h"

namespace torvane {

// The slot behind `Graphics`: puts cameras and drawables in order, and hands their calls to the back end. A frame
// allocates nothing unless the scene has grown.
class FrameDrawer final : private DrawTarget {
public:
    FrameDrawer();

    std::unique_ptr<GraphicsBackend> backend;
    // Those that are running, in the order they were added.
    std::vector<Camera*> cameras;
    std::vector<Drawable*> drawables;
    Graphics::FrameStats stats;

private:
    struct Queued {
        Drawable* drawable;
        bool blended;
        int sortingOrder;
        float nearness;
        size_t arrival;
    };

    void DrawFrame();
    void DrawCamera(Camera& camera);
    void DrawPass(const RenderPass& pass, const Camera* camera);
    void Draw(const DrawCall& call) override;
    const Camera* GetCamera() const override { return drawing; }

    std::vector<Camera*> camerasInOrder;
    std::vector<Queued> queue;
    const Camera* drawing = nullptr;
};

}  // namespace torvane

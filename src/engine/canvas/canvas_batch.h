#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"

namespace torvane {

// All the graphics of one canvas as one mesh, in the canvas's space. Neighbours that share material, texture and mask
// are one draw call. Private to this folder.
class CanvasBatch final : public Drawable {
public:
    CanvasBatch(Canvas& canvas, CanvasStatistics& statistics);

    // The graphics, their order or what they draw with changed.
    void Invalidate() { valid = false; }
    // The graphic moved, or has another tint or mesh.
    void Refresh(const Graphic& graphic);
    // Brings the mesh up to date. It runs no script.
    void Update();

    Placement GetPlacement() const override;
    void Draw(DrawTarget& target) override;

private:
    struct Entry {
        Graphic* graphic;  // good while the batch is valid: a graphic that stops running invalidates it
        uint32_t firstVertex;
        uint32_t vertexCount;
        float alpha;
        bool stale;
    };
    struct Run {
        std::shared_ptr<Material> material;
        std::shared_ptr<Texture> texture;
        int clip;  // an index of `clips`, or -1
        uint32_t firstVertex;
        uint32_t vertexCount;
    };
    struct Clip {
        Ref<RectTransform> mask;
        int outer;
        Rect area;
    };

    void Gather(const Transform& transform, float alpha, int clip);
    void Add(Graphic& graphic, float alpha, int clip);
    void Extend(Run run);
    void Write(const Entry& entry, const Matrix4& worldToCanvas, Vertex* target) const;

    Canvas& canvas;
    CanvasStatistics& statistics;
    std::shared_ptr<Mesh> mesh;
    std::vector<Vertex> vertices;
    std::vector<Entry> entries;
    std::vector<uint32_t> staleEntries;
    std::vector<Run> runs;
    std::vector<Clip> clips;
    uint32_t vertexCount = 0;
    bool valid = false;
};

}  // namespace torvane

#pragma once

#include <cstdint>
#include <memory>

#include "engine/canvas/ui_mesh.h"
#include "engine/scene/scene_object.h"

namespace torvane {

class Canvas;
class CanvasBatch;
class Material;

// Something that a canvas draws in its object's rectangle. It keeps its mesh, and builds it anew only in the layout
// phase that follows a change. Graphics are drawn in the order of the hierarchy, a parent before its children.
class Graphic : public Component {
public:
    Color GetColor() const { return color; }
    void SetColor(Color value);
    // A further factor on the colour, by which a control shows its state. It costs no rebuild.
    void SetTint(Color value);

    // Null stands for the default material.
    const std::shared_ptr<Material>& GetMaterial() const { return material; }
    void SetMaterial(std::shared_ptr<Material> value);
    // What the quads sample. Null stands for the material's own texture, or else for white.
    virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }

    // Whether the pointer hits it.
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // Whether the pointer hits it at that point of its rectangle.
    virtual bool IsSolidAt(Vector2 /*local*/) const { return true; }

    // The canvas that draws it, or null.
    Canvas* GetCanvas() const;
    // The mesh as last built, modifiers included.
    const UIMesh& GetMesh() const { return mesh; }
    // Has the mesh built anew before it is next drawn.
    virtual void SetVerticesDirty();

    void Describe(Fields& fields) override;

protected:
    // Fills the empty `mesh`. It may run scripts. By default it covers the rectangle with the colour.
    virtual void OnPopulateMesh(UIMesh& mesh);
    // The material of a graphic that was given none.
    virtual std::shared_ptr<Material> DefaultMaterial() const { return nullptr; }
    // The texture or material changed.
    void SetMaterialDirty();
    // What `SetVerticesDirty` does here, without what a subclass adds. It only marks work.
    void QueueRebuild();

    // Sets a field that the mesh depends on.
    template <class T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        SetVerticesDirty();
    }

    void OnAttach() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformMoved() override;

private:
    friend class Canvas;
    friend class CanvasBatch;
    friend class CanvasSystem;

    void OnRectChanged() override { QueueRebuild(); }
    void OnParentChanged() override;
    void Rebuild();
    CanvasBatch* Batch() const;

    Color color = Color::White();
    Color tint = Color::White();
    std::shared_ptr<Material> material;
    bool raycastTarget = true;

    UIMesh mesh;
    bool meshDirty = false;
    float builtAtScale = 0;
    // Where the graphic stood when its canvas last gathered what it draws.
    Ref<Canvas> drawnBy;
    uint32_t batchEntry = 0;
};

// A mesh modifier that has its graphic rebuilt when it comes or goes.
class MeshEffect : public Component, public MeshModifier {
protected:
    void Invalidate() const;

private:
    void OnEnable() override { Invalidate(); }
    void OnDisable() override { Invalidate(); }
};

}  // namespace torvane

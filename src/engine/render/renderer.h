// The components that draw an object in the world.
#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace torvane {

// Draws while it is active and enabled, for the cameras that see its object's layer.
class Renderer : public Component, private Drawable {
public:
    int sortingOrder = 0;
    // May be shared with other renderers, which then see every change to it.
    std::shared_ptr<Material> sharedMaterial;

    // A material that this renderer alone uses: the shared one is first replaced by a copy, unless it was set here.
    const std::shared_ptr<Material>& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> material);

    void Describe(Fields& fields) override;

private:
    void OnEnable() final;
    void OnDisable() final;
    Placement GetPlacement() const final;
    void Draw(DrawTarget& target) override = 0;

    Ref<Material> ownMaterial;
};

// Holds the mesh that the mesh renderer beside it draws.
class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    void Describe(Fields& fields) override;
};

// Draws the mesh of its object's mesh filter, or else its object's text mesh.
class MeshRenderer final : public Renderer {
private:
    void Draw(DrawTarget& target) override;
};

// A label in the world, centred on its object and facing -z. It adds the mesh renderer that draws it.
class TextMesh final : public Component {
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the built-in one
    int fontSize = 32;
    float characterSize = 1;  // ten pixels of the font measure this much in the object's space
    Color color = Color::White();

    void Describe(Fields& fields) override;

private:
    friend class MeshRenderer;
    // All that the mesh was made from.
    struct Look {
        std::string text;
        Ref<Font> font;
        uint32_t atlasVersion = 0;
        int fontSize = 0;
        float characterSize = 0;
        Color color;
    };

    void Start() override;
    void LateUpdate() override;
    Font& EffectiveFont() const;
    void Rebuild();

    Look built;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

}  // namespace torvane

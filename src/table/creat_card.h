#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "binding/lua_value.h"
#include "engine/motion/tween.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace torvane {

// A card that the player rubs open: a drag anywhere on the screen bends up the edge that it leads away from, and a long
// enough one turns the card over. The card lies face down in its object's x and z, from the origin to about (10, 6.9).
// Its mesh is made once; the shader "Plane/RubCard" does the bending.
class CreatCard final : public Component {
public:
    // Called once for each reveal, half a second after the card has turned. Disabling the component drops it.
    LuaFunctionHandle onLuaFinishHandler;
    std::shared_ptr<Shader> shader;  // kept for the scripts

    // Lays the card flat for a new rub, and calls off a reveal that is under way.
    void Begin();
    // The same with another card: `p2` and `p3` are the packaged pictures of its face while it is rubbed and once it
    // turns. `p1` is only logged.
    void SetPuke(const std::string& p1, const std::string& p2, const std::string& p3);

    void Describe(Fields& fields) override;

private:
    void Awake() override;
    void OnEnable() override { Begin(); }
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void BuildMesh();
    void ResetMaterial() const;
    void Cancel();
    bool Bend(Vector2 drag) const;
    void Reveal();
    bool IsStillOn(int64_t generation) const { return generation == revealGeneration && IsActiveAndEnabled(); }
    void Rest(int64_t generation);
    void Finish(int64_t generation);

    std::shared_ptr<Texture2D> t, t2, t3;  // the back, the face while rubbing, the face
    int sizeX = 68;                        // vertices along each side
    int sizeY = 47;
    int m_to = 4;  // kept for the templates
    float radius = 0.5f;
    float height = 2.5f;
    std::shared_ptr<Material> m_Material;
    std::shared_ptr<Mesh> m_Mesh;
    Tween flipTween, finishTween;
    int64_t revealGeneration = 0;
    float m_MaxX = 0;
    float m_MaxZ = 0;
    bool m_MouseStartMove = false;
    Vector2 m_InitMousePos;  // in fractions of the screen
    bool cuo_End = false;    // the rub is over
};

}  // namespace torvane

/*
 * Feeds running values into UI materials and recolours the vertices of UI meshes. Both material
 * drivers advance a number by the frame time in `Update` and write it to the material; one checks
 * its image anew each frame, the other keeps the graphic it found in `Awake`. The mesh effects
 * change only vertex colours, inside `ModifyMesh`, and the moving one asks for a new mesh through
 * `SetVerticesDirty`. The hit target hands its image a clamped threshold.
 */
#include "table/image_effects.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/clock.h"

namespace torvane {

// False skips the whole frame in `Update`, so `moveTime` stands still meanwhile. After true,
// `imageMat` is the image's live material, which is why `Update` uses it unchecked.
bool Flowlight::ReadSource() {
    const auto* image = GetComponent<Image>();
    if (!image) return false;
    const auto& sprite = image->GetSprite();
    const auto& material = image->GetMaterial();
    if (!IsAlive(sprite) || !IsAlive(material) || !IsAlive(sprite->GetTexture())) return false;
    // A sprite from a quarter to three quarters across its texture gives `widthRate` 0.5 and
    // `xOffsetRate` 0.25. While both objects stay the same, rates set from outside are kept.
    if (sprite.get() != currentSprite.Get() || material.get() != imageMat.Get()) {
        currentSprite = sprite.get();
        imageMat = material.get();
        widthRate = sprite->Uv().width;
        heightRate = sprite->Uv().height;
        xOffsetRate = sprite->Uv().x;
        yOffsetRate = sprite->Uv().y;
    }
    return true;
}

void Flowlight::Update() {
    if (!ReadSource()) return;
    moveTime += Time::DeltaTime();
    // The limits are written back to the fields: a `length` of 0.8 reads 0.5 after this.
    skewRadio = std::clamp(skewRadio, -1.0f, 1.0f);
    length = std::clamp(length, 0.0f, 0.5f);

    const std::pair<const char*, float> properties[] = {
        {"_Power", power},           {"_MoveSpeed", speed},
        {"_LargeWidth", largeWidth}, {"_LittleWidth", littleWidth},
        {"_SkewRadio", skewRadio},   {"_Lengthlitandlar", length},
        {"_MoveTime", moveTime},     {"_WidthRate", widthRate},
        {"_HeightRate", heightRate}, {"_XOffset", xOffsetRate},
        {"_YOffset", yOffsetRate},
    };
    for (const auto& [name, value] : properties) imageMat->SetFloat(name, value);
    imageMat->SetColor("_FlowlightColor", color);
}

void Flowlight::Describe(Fields& fields) {
    fields("widthRate", widthRate);
    fields("heightRate", heightRate);
    fields("xOffsetRate", xOffsetRate);
    fields("yOffsetRate", yOffsetRate);
    fields("color", color);
    fields("power", power);
    fields("speed", speed);
    fields("largeWidth", largeWidth);
    fields("littleWidth", littleWidth);
    fields("length", length);
    fields("skewRadio", skewRadio);
}

void SetFlowTexMaterial::Update() {
    _speed += speed * Time::DeltaTime();
    // At -2 a second, the 6.4 from end to end take 3.2 seconds. What a frame overshoots is
    // dropped, as the value restarts at exactly `Reach`.
    if (_speed <= -Reach) _speed = Reach;
    Apply();
}

void SetFlowTexMaterial::Apply() const {
    if (maskableGraphic && maskableGraphic->GetMaterial()) maskableGraphic->GetMaterial()->SetFloat("_slider", _speed);
}

void SetFlowTexMaterial::Describe(Fields& fields) {
    fields("_speed", _speed);
    fields("speed", speed);
}

void SpriteAlphaHitTarget::Configure(float threshold) {
    // A threshold of 1.7 is stored as 1. Without an image the value is still kept, for `OnEnable`
    // to pass on later.
    minimumAlpha = std::clamp(threshold, 0.0f, 1.0f);
    if (auto* image = GetComponent<Image>()) image->SetAlphaHitThreshold(minimumAlpha);
}

void SpriteAlphaHitTarget::Describe(Fields& fields) { fields("minimumAlpha", minimumAlpha); }

void Gradient::ModifyMesh(UIMesh& mesh) {
    // `minmax` must not be given an empty range.
    if (mesh.vertices.empty()) return;
    const auto [lowest, highest] =
        std::ranges::minmax(mesh.vertices, {}, [](const UIVertex& v) { return v.position.y; });
    const float height = highest.position.y - lowest.position.y;
    const Color32 bottom = ToColor32(bottomColor);
    const Color32 top = ToColor32(topColor);
    for (UIVertex& vertex : mesh.vertices) {
        // With vertices from y 10 to 30, one at 25 gets 15 / 20 = 0.75. A mesh without height
        // takes the bottom colour throughout instead of dividing by zero.
        const float part = height > 0 ? (vertex.position.y - lowest.position.y) / height : 0;
        const float t = part > 0 ? std::min(part, 1.0f) : 0;
        // Fractions are cut off: from 0 to 255 at 0.75 gives 191.
        const auto between = [t](uint8_t from, uint8_t to) { return static_cast<uint8_t>(from + (to - from) * t); };
        vertex.color = ToColor(
            {between(bottom.r, top.r), between(bottom.g, top.g), between(bottom.b, top.b), between(bottom.a, top.a)});
    }
}

void Gradient::Describe(Fields& fields) {
    fields("topColor", topColor);
    fields("bottomColor", bottomColor);
}

void GradientEffect::ModifyMesh(UIMesh& mesh) {
    if (EffectGradient.keys.empty()) return;
    // At least 1, since it is a divisor below. With `_start` 18 and `_club` 20, the first vertices
    // sit at 0.9, 0.95, 0 and 0.05 of the gradient.
    const int64_t period = std::max(_club, 1);
    int64_t place = std::max(_start, 0);
    for (UIVertex& vertex : mesh.vertices) {
        const Color g = EffectGradient.Evaluate(static_cast<float>(place++ % period) / static_cast<float>(period));
        const Color own = vertex.color;
        vertex.color = BlendMode == Blend::Override ? g
                       : BlendMode == Blend::Add    ? Color{own.r + g.r, own.g + g.g, own.b + g.b, own.a + g.a}
                                                    : own * g;
    }
}

void GradientEffect::Update() {
    // Counting down moves the colours forward: what vertex 5 shows now, vertex 6 shows after the
    // next step.
    _start = _start > 0 ? _start - 1 : _club;
    if (_text) _text->SetVerticesDirty();
}

void GradientEffect::Describe(Fields& fields) {
    fields("_start", _start);
    fields("_club", _club);
    fields("EffectGradient", EffectGradient.keys);
    // The names follow the order of the enumerators in `Blend`.
    fields("BlendMode", BlendMode, {"Override", "Add", "Multiply"});
}

}  // namespace torvane

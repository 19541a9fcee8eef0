// Effects on the UI graphic of the same object. Each does nothing while what it works on is missing.
#pragma once

#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/motion/keyframes.h"

namespace torvane {

// Drives the light sweep of an image whose material has the shader "UI/Flowlight". That file says what each value does.
class Flowlight final : public Component {
public:
    // The sprite's place in its texture, in fractions of it. Taken anew whenever the sprite or the material changes.
    float widthRate = 1;
    float heightRate = 1;
    float xOffsetRate = 0;
    float yOffsetRate = 0;
    Color color = ToColor({255, 235, 4, 255});
    float power = 0.55f;
    float speed = 0.5f;
    float largeWidth = 0.003f;
    float littleWidth = 0.0003f;
    float length = 0.1f;      // from 0 to 0.5
    float skewRadio = -0.2f;  // from -1 to 1

    void Describe(Fields& fields) override;

private:
    void Awake() override { ReadSource(); }
    void OnEnable() override { moveTime = 0; }
    void Update() override;
    bool ReadSource();

    float moveTime = 0;
    Ref<Material> imageMat;
    Ref<Sprite> currentSprite;
};

// Runs "_slider" of the graphic's material from 3.2 down to -3.2, again and again.
class SetFlowTexMaterial final : public Component {
public:
    static constexpr float Reach = 3.2f;

    float speed = -2;  // a second

    void Describe(Fields& fields) override;

private:
    void Awake() override { maskableGraphic = GetComponent<Graphic>(); }
    void Start() override { Apply(); }
    void Update() override;
    void Apply() const;

    Ref<Graphic> maskableGraphic;
    float _speed = Reach;  // the value that runs
};

// Lets the pointer through where the image's sprite has less than `MinimumAlpha`.
class SpriteAlphaHitTarget final : public Component {
public:
    float MinimumAlpha() const { return minimumAlpha; }
    // Clamped to the range from 0 to 1.
    void Configure(float threshold);

    void Describe(Fields& fields) override;

private:
    void OnEnable() override { Configure(minimumAlpha); }

    float minimumAlpha = 0.05f;
};

// Colours the graphic from its lowest vertex to its highest, in place of its own colour.
class Gradient final : public MeshEffect {
public:
    Color topColor = Color::White();
    Color bottomColor = Color::Black();

    void ModifyMesh(UIMesh& mesh) override;
    void Describe(Fields& fields) override;
};

// Runs a gradient along a text, one vertex further in each frame.
class GradientEffect final : public MeshEffect {
public:
    enum class Blend { Override, Add, Multiply };

    int _club = 20;  // the vertices, four to a glyph, after which it repeats; less than 1 counts as 1
    ColorGradient EffectGradient{{{0, Color::Black()}, {1, Color::White()}}};
    Blend BlendMode = Blend::Override;

    void ModifyMesh(UIMesh& mesh) override;
    void Describe(Fields& fields) override;

private:
    void Start() override { _text = GetComponent<Text>(); }
    void Update() override;

    int _start = 0;
    Ref<Text> _text;
};

}  // namespace torvane

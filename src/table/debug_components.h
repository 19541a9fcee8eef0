// Components for trying a scene out. No screen of the product has them.
#pragma once

#include "engine/canvas/image.h"

namespace torvane {

// Throws a die: the space key pushes its object's rigid body in a random direction along the table.
class shaiziMove final : public Component {
    void FixedUpdate() override;
};

// Fades out the image of the object that is tagged "1" over two seconds, and then shows it again.
class TestFlyCoin final : public Component {
    void Awake() override;
    void Start() override;

    Ref<Image> image;
};

// On a camera: logs the name of the collider that the mouse is released over. On a phone it only notes the first touch.
class RayBehaviour final : public Component {
public:
    bool StartCheck = true;

    Vector2 TouchPosition() const { return touchPosition; }
    void Describe(Fields& fields) override;

private:
    void Update() override;

    Vector2 touchPosition;
};

}  // namespace torvane

#pragma once

#include <memory>

#include "engine/canvas/image.h"
#include "engine/render/camera.h"

namespace torvane {

// Shows a 3D effect among the UI's images: a camera of its own draws a copy of the effect into a texture, which the raw
// image on this object shows. All three exist only while the component is enabled.
class UI3DEffect final : public Component {
public:
    // Placed before the camera as it is placed in its parent. Only what is on the layer "uieffect" shows.
    Ref<SceneObject> effectPrefab;

    void Describe(Fields& fields) override;

private:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<SceneObject> effectGO;
    std::shared_ptr<RenderTexture> renderTexture;
    Ref<Camera> rtCamera;
    Ref<RawImage> rawImage;
};

}  // namespace torvane

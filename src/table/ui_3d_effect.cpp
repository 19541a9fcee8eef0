#include "table/ui_3d_effect.h"

#include <glm/common.hpp>

#include <algorithm>
#include <vector>

#include "base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

constexpr int EffectLayer = 10;
constexpr int DepthBits = 24;
constexpr int Samples = 4;

// All effects share one layer, so their cameras stand in a row behind the scene's, each out of the others' sight.
struct Stages {
    void Place(Camera& camera) {
        auto free = std::ranges::find_if(cameras, [](const Ref<Camera>& taken) { return !taken; });
        if (free == cameras.end()) free = cameras.emplace(free);
        *free = camera;
        camera.GetTransform().SetPosition(
            {0, 0, -2 * camera.farClipPlane * static_cast<float>(free - cameras.begin() + 1)});
    }

    std::vector<Ref<Camera>> cameras;
};

}  // namespace

void UI3DEffect::Describe(Fields& fields) { fields("effectPrefab", effectPrefab); }

void UI3DEffect::Awake() { rawImage = GetSceneObject().GetOrAddComponent<RawImage>(); }

void UI3DEffect::OnEnable() {
    // Without a texture it would be a white box.
    rawImage->SetEnabled(false);
    rawImage->SetTexture(nullptr);
    if (!effectPrefab) return Log::Error("EffectPrefab can't be null");
    // Its copy would make a copy in turn, perhaps without end.
    if (!effectPrefab->GetComponentsInChildren<UI3DEffect>(true).empty()) {
        return Log::Error("EffectPrefab can't hold a UI3DEffect");
    }

    const glm::ivec2 size = glm::clamp(GetRectTransform().SizeDelta(), -1e6f, 1e6f);
    renderTexture = std::make_shared<RenderTexture>(size.x, size.y, DepthBits, Samples);
    rtCamera = SceneObject::Create("UIEffectCamera").AddComponent<Camera>();
    rtCamera->backgroundColor = Color::Clear();
    rtCamera->cullingMask = 1 << EffectLayer;
    rtCamera->targetTexture = renderTexture;
    Slot<Stages>().Place(*rtCamera);
    rawImage->SetTexture(renderTexture);
    rawImage->SetEnabled(true);

    effectGO = Instantiate(*effectPrefab, &rtCamera->GetTransform());
    if (effectGO) effectGO->SetActive(true);
}

void UI3DEffect::OnDisable() {
    Destroy(effectGO.Get());
    if (rtCamera) Destroy(&rtCamera->GetSceneObject());
    Destroy(renderTexture.get());
    renderTexture.reset();
    if (rawImage) rawImage->SetEnabled(false);
}

}  // namespace torvane

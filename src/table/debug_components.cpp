/*
 * Pushes a body on the space key, fades out a tagged image and logs what a mouse click hits, in
 * three components that share no state.
 */
#include "table/debug_components.h"

#include "base/log.h"
#include "engine/motion/physics.h"
#include "engine/motion/tween.h"
#include "engine/render/camera.h"
#include "engine/scene/application.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "engine/scene/random.h"

namespace torvane {
namespace {

constexpr const char* CoinTag = "1";

// Walks the hierarchy from each root and returns the first object that is both tagged and active,
// or null when there is none.
SceneObject* FindCoin() {
    for (const Transform* root : SceneObject::Roots()) {
        for (const Transform* transform : root->GetSceneObject().GetComponentsInChildren<Transform>()) {
            SceneObject& object = transform->GetSceneObject();
            if (object.Tag() == CoinTag && object.ActiveInHierarchy()) return &object;
        }
    }
    return nullptr;
}

}  // namespace

void shaiziMove::FixedUpdate() {
    auto* body = GetComponent<Rigidbody>();
    if (body && Input::GetKeyDown(KeyCode::Space))
        body->AddForce({Random::Range(-600, 600), 0, Random::Range(-600, 500)});
}

void TestFlyCoin::Awake() {
    if (const SceneObject* coin = FindCoin()) image = coin->GetComponent<Image>();
}

void TestFlyCoin::Start() {
    Image* coin = image.Get();
    if (!coin) return;
    const auto setAlpha = [coin](float alpha) {
        // Read afresh at each step, so a change to red, green or blue during the fade is kept.
        const Color color = coin->GetColor();
        coin->SetColor({color.r, color.g, color.b, alpha});
    };
    // Fades from the present alpha to 0 over 2 seconds, then sets the coin to white and gives it
    // the tag that FindCoin looks for.
    Tween::To(*coin, coin->GetColor().a, 0, 2, setAlpha).OnComplete([coin] {
        coin->SetColor(Color::White());
        coin->GetSceneObject().SetTag(CoinTag);
    });
}

void RayBehaviour::Describe(Fields& fields) { fields("StartCheck", StartCheck); }

void RayBehaviour::Update() {
    const auto* camera = GetComponent<Camera>();
    if (!StartCheck || !camera) return;
    if (Application::IsMobilePlatform()) {
        if (Input::TouchCount() > 0) touchPosition = Input::GetTouch(0).position;
    } else if (Input::GetMouseButtonUp(0)) {
        // A ray that meets no collider logs nothing.
        if (const auto hit = Physics::Raycast(camera->ScreenPointToRay(Input::MousePosition())))
            Log::Info(hit->collider->Name());
    }
}

}  // namespace torvane

/*
 * Scales particle effects from sizes noted beforehand, so that repeated scaling starts from the
 * same base. `ParticleSizes` takes the snapshot and applies a factor to it; the script handle and
 * the screen scaler both build on it, and each must take its snapshot before it scales. The
 * transform scaler keeps its own list, filled in `Awake` and used once in `Start`. Systems that
 * have died since are skipped.
 */
#include "table/particle_scaling.h"

#include <algorithm>

#include "base/errors.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// 1 unless the screen is narrower than `designAspect`.
float NarrowScreenFactor(float designAspect) {
    // A 4:3 screen against a 16:9 design gives 1.333 / 1.778 = 0.75.
    const float aspect = Screen::Size().x / Screen::Size().y;
    return aspect < designAspect ? aspect / designAspect : 1;
}

}  // namespace

ParticleSizes::ParticleSizes(const SceneObject& root) {
    for (ParticleSystem* system : root.GetComponentsInChildren<ParticleSystem>()) {
        Entry& entry = entries.emplace_back(system, system->startSize, system->GetComponent<ParticleSystemRenderer>());
        // The two scales then stay 0, and `Apply` passes over them.
        if (!entry.renderer) continue;
        entry.lengthScale = entry.renderer->lengthScale;
        entry.velocityScale = entry.renderer->velocityScale;
    }
}

std::vector<ParticleSystem*> ParticleSizes::Systems() const {
    std::vector<ParticleSystem*> systems;
    for (const Entry& entry : entries) {
        if (entry.system) systems.push_back(entry.system.Get());
    }
    return systems;
}

void ParticleSizes::Apply(float factor) const {
    for (const Entry& entry : entries) {
        if (entry.system) entry.system->startSize = factor * entry.startSize;
        if (!entry.renderer) continue;
        entry.renderer->lengthScale = factor * entry.lengthScale;
        entry.renderer->velocityScale = factor * entry.velocityScale;
    }
}

void ParticleHelper::Init(SceneObject& object) {
    // A second call keeps the first effect, even if it names another object; `Destroy` has to come
    // between.
    if (std::exchange(initialized, true)) return;
    gameObject = object;
    initialSizes = ParticleSizes(object);
    duration = 0;
    for (const ParticleSystem* system : initialSizes.Systems()) {
        // A delay of 0.5, a duration of 1 and a lifetime of 2 make 2.5 seconds. Systems that do
        // not emit are left out.
        if (system->emissionEnabled)
            duration = std::max(duration, system->startDelay + std::max(system->duration, system->startLifetime));
    }
}

void ParticleHelper::Destroy() {
    initialized = false;
    // With no entries left, `SetRotation` does nothing, while `SetScale` throws.
    initialSizes = {};
}

void ParticleHelper::SetScale(float value) {
    if (!initialized) throw InvalidOperationException("The particle helper has no effect: call Init first");
    scale = value;
    gameObject->GetTransform().SetLocalScale(Vector3(value));
    // A value of 2 sets the object's scale to 2 and the particle sizes to about 3.46 times the
    // noted ones.
    initialSizes.Apply(glm::length(Vector3(value)));
}

void ParticleHelper::SetRotation(float radians) const {
    for (ParticleSystem* system : initialSizes.Systems()) system->startRotation = radians;
}

void UIParticleScale::Awake() {
    // Inactive systems are included here, unlike in `ParticleSizes`.
    for (const ParticleSystem* system : GetSceneObject().GetComponentsInChildren<ParticleSystem>(true)) {
        scaleDatas.push_back({system->GetTransform(), system->GetTransform().LocalScale()});
    }
}

void UIParticleScale::Start() {
    const float factor = NarrowScreenFactor(16.0f / 9);
    for (const auto& [transform, beginScale] : scaleDatas) {
        if (transform) transform->SetLocalScale(beginScale * factor);
    }
}

void ScaleParticles::CacheParticleScale() {
    // Noting again after a scaling would make the shrunken sizes the new base.
    if (m_initialSizes.IsEmpty()) m_initialSizes = ParticleSizes(GetSceneObject());
}

void ScaleParticles::ResetParticleScale() {
    reseted = true;
    // The default design is 0.5625 wide for its height, so a 1080 by 2400 screen, at 0.45, gives
    // 0.8. A factor of 1 puts the noted sizes back.
    m_initialSizes.Apply(designScreenHeight > 0 ? NarrowScreenFactor(designScreenWidth / designScreenHeight) : 1);
}

void ScaleParticles::Describe(Fields& fields) {
    fields("designScreenWidth", designScreenWidth);
    fields("designScreenHeight", designScreenHeight);
}

void ScaleParticles::Start() {
    // The sizes must be noted before `Update` scales, because applying an empty list changes
    // nothing and still counts as done.
    CacheParticleScale();
    ResetScale();
}

void ScaleParticles::Update() {
    if (!reseted) ResetParticleScale();
}

ScaleParticles* ParticleScaleListener::Get(SceneObject* object) {
    return object ? &object->GetOrAddComponent<ScaleParticles>() : nullptr;
}

}  // namespace torvane

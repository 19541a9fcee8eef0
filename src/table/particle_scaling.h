// Three ways to make a particle effect larger or smaller.
#pragma once

#include <memory>
#include <vector>

#include "engine/motion/particle_system.h"

namespace torvane {

// The sizes that the active particle systems on and below an object had when this was made, so that scaling them again
// does not build on the last scaling.
class ParticleSizes {
public:
    ParticleSizes() = default;
    explicit ParticleSizes(const SceneObject& root);

    bool IsEmpty() const { return entries.empty(); }
    // Those that are still alive.
    std::vector<ParticleSystem*> Systems() const;
    // Sets each start size, and each renderer's length and velocity scale, to `factor` times what it was.
    void Apply(float factor) const;

private:
    struct Entry {
        Ref<ParticleSystem> system;
        float startSize = 0;
        Ref<ParticleSystemRenderer> renderer;
        float lengthScale = 0;
        float velocityScale = 0;
    };
    std::vector<Entry> entries;
};

// A script's handle on one effect.
class ParticleHelper {
public:
    float scale = 1;

    // Takes the effect, unless it has one.
    void Init(SceneObject& object);
    // Lets go of the effect and leaves it as it is.
    void Destroy();

    // The seconds that the longest of its emitting systems takes.
    float Duration() const { return duration; }
    // Scales the object by `value`, and the particles by the length of that scale: the square root of 3 times as much.
    // The effects were tuned with that.
    void SetScale(float value);
    void SetRotation(float radians) const;

private:
    Ref<SceneObject> gameObject;
    ParticleSizes initialSizes;
    float duration = 0;
    bool initialized = false;
};

namespace ParticleHelperManager {

inline std::shared_ptr<ParticleHelper> GetParticleHelper() { return std::make_shared<ParticleHelper>(); }

}  // namespace ParticleHelperManager

// Shrinks the transforms of the particle systems on and below its object on screens narrower than 16:9, once.
class UIParticleScale final : public Component {
    struct ScaleData {
        Ref<Transform> transform;
        Vector3 beginScale{1};
    };

    void Awake() override;
    void Start() override;

    std::vector<ScaleData> scaleDatas;
};

// Shrinks the particles on and below its object on screens narrower than the one they were designed for.
class ScaleParticles final : public Component {
public:
    float designScreenWidth = 1080;
    float designScreenHeight = 1920;

    // Notes the present sizes as the designed ones, unless some are noted already.
    void CacheParticleScale();
    void ResetParticleScale();
    // Has the next frame scale them again.
    void ResetScale() { reseted = false; }

    void Describe(Fields& fields) override;

private:
    void Start() override;
    void Update() override;

    ParticleSizes m_initialSizes;
    bool reseted = false;
};

namespace ParticleScaleListener {

// The object's scaler, added when it has none. Null for null.
ScaleParticles* Get(SceneObject* object);

}  // namespace ParticleScaleListener
}  // namespace torvane

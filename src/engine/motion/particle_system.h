#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/motion/animated_component.h"
#include "engine/motion/keyframes.h"
#include "engine/render/renderer.h"

namespace torvane {

// Emits particles and moves them, all in its object's space. The particle renderer beside it draws them. Disabling it
// removes them.
class ParticleSystem final : public AnimatedComponent {
public:
    // Whatever `maxParticles` says.
    static constexpr int ParticleLimit = 100000;

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 0;
        float size = 0;
        float rotation = 0;
    };

    bool playOnAwake = true;  // whether it plays each time it is enabled
    float startDelay = 0;
    float duration = 5;  // of one round of emission
    bool loop = true;

    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles a second
    int burstCount = 0;       // particles at the start of each round
    int maxParticles = 1000;

    // A particle starts within `radius` of the origin, and flies at most `spreadAngle` degrees off the y axis.
    float radius = 0;
    float spreadAngle = 25;
    float startSpeed = 5;
    float startLifetime = 5;
    float startSize = 1;
    float startRotation = 0;  // in radians, clockwise
    Color startColor = Color::White();
    ColorGradient colorOverLifetime;  // a factor on the colour, over times from 0 to 1
    Vector3 acceleration;

    // Starts the emission over. Stopping it lets the particles that exist live on.
    void Play();
    void Stop() { emitting = false; }
    // Whether it is emitting, or about to, or still has particles.
    bool IsPlaying() const { return emitting || !particles.empty(); }
    std::span<const Particle> Particles() const { return particles; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void Advance(float seconds) override;
    double EmittedBy(double seconds) const;
    Particle NewParticle() const;

    std::vector<Particle> particles;
    bool emitting = false;
    double played = 0;
};

enum class ParticleRenderMode { Billboard, Stretch };

// Draws all the particles of its object's system in one call, facing the camera. Without a material they are sparks.
class ParticleSystemRenderer final : public Renderer {
public:
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    // A stretched particle lies along its way, and is as long as its size and its speed times these.
    float lengthScale = 2;
    float velocityScale = 0;

    void Describe(Fields& fields) override;

private:
    void Draw(DrawTarget& target) override;

    std::vector<Vertex> corners;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

}  // namespace torvane

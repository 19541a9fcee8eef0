/*
 * Simulates particles in a flat vector and turns them into quads that face the camera. `Play`
 * resets the clock `played`; each `Advance` moves the living particles, removes the expired ones,
 * and then adds as many as `EmittedBy` says fell due in the frame. The renderer keeps no particle
 * state: `Draw` reads the system on the same object and rebuilds the mesh from it.
 */
#include "engine/motion/particle_system.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/packaged/packaged.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

struct Sparks {
    // The initializer of `material` below runs before this body, so there is a material to take
    // the texture.
    Sparks() { material->SetMainTexture(Texture2D::Decode(AsBytes(Packaged::Text("effects/spark.png")))); }

    std::shared_ptr<Material> material = Material::Create("Particles/Additive");
};

// Evenly spread over the directions at most that many degrees off the y axis.
Vector3 RandomDirection(float degrees) {
    // Equal steps in y cut bands of equal area from a sphere, so an even y gives an even spread,
    // while an even angle would crowd the pole. 0 degrees gives y = 1, straight up, and 180 the
    // whole sphere.
    const float y = Random::Range(std::cos(glm::radians(std::clamp(degrees, 0.0f, 180.0f))), 1.0f);
    const float around = Random::Range(0.0f, glm::two_pi<float>());
    const float across = std::sqrt(std::max(1 - y * y, 0.0f));
    return {across * std::cos(around), y, across * std::sin(around)};
}

void Fly(ParticleSystem::Particle& particle, Vector3 acceleration, float seconds) {
    particle.age += seconds;
    // Exact for a constant acceleration, provided the position moves before the velocity changes.
    // From velocity 5 under -10 for 0.5 seconds it goes (5 - 2.5) * 0.5 = 1.25, and the velocity
    // ends at 0.
    particle.position += (particle.velocity + acceleration * (seconds / 2)) * seconds;
    particle.velocity += acceleration * seconds;
}

}  // namespace

void ParticleSystem::Play() {
    emitting = IsActiveAndEnabled();
    played = 0;
}

void ParticleSystem::Describe(Fields& fields) {
    fields("playOnAwake", playOnAwake);
    fields("startDelay", startDelay);
    fields("duration", duration);
    fields("loop", loop);
    fields("emissionEnabled", emissionEnabled);
    fields("rateOverTime", rateOverTime);
    fields("burstCount", burstCount);
    fields("maxParticles", maxParticles);
    fields("radius", radius);
    fields("spreadAngle", spreadAngle);
    fields("startSpeed", startSpeed);
    fields("startLifetime", startLifetime);
    fields("startSize", startSize);
    fields("startRotation", startRotation);
    fields("startColor", startColor);
    fields("colorOverLifetime", colorOverLifetime.keys);
    fields("acceleration", acceleration);
}

void ParticleSystem::OnEnable() {
    AnimatedComponent::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    AnimatedComponent::OnDisable();
    emitting = false;
    particles.clear();
}

// How many particles are due in the first `seconds` after `Play`. Counting from the start keeps the rate exact however
// long the frames are.
double ParticleSystem::EmittedBy(double seconds) const {
    const double active = seconds - std::max(startDelay, 0.0f);
    if (active <= 0) return 0;
    // A burst counts as soon as its round begins. With a duration of 5, a burst of 10 and a rate
    // of 10, a loop 5.25 seconds in has begun 2 rounds: 2 * 10 + 52 = 72.
    const double rounds = loop && duration > 0 ? std::ceil(active / duration) : 1;
    return rounds * std::max(burstCount, 0) +
           std::floor((loop ? active : std::min<double>(active, duration)) * rateOverTime);
}

ParticleSystem::Particle ParticleSystem::NewParticle() const {
    // The cube root evens out the volume: half the radius holds an eighth of the ball, and the
    // root of 1/8 is 1/2.
    return {.position = RandomDirection(180) * radius * std::cbrt(Random::Range(0.0f, 1.0f)),
            .velocity = RandomDirection(spreadAngle) * startSpeed,
            .lifetime = startLifetime,
            .size = startSize,
            .rotation = startRotation};
}

void ParticleSystem::Advance(float seconds) {
    for (Particle& particle : particles) Fly(particle, acceleration, seconds);
    std::erase_if(particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    if (!emitting) return;

    // Both totals use this frame's settings, so a changed rate makes no jump.
    const double due = EmittedBy(played + seconds) - EmittedBy(played);
    // The clock runs on even while `emissionEnabled` is false, so no backlog bursts out when it
    // comes back.
    played += seconds;
    emitting = loop || played <= std::max(startDelay, 0.0f) + std::max(duration, 0.0f);
    if (!emissionEnabled || startLifetime <= 0) return;
    // Particles without room are dropped, not put off: with 995 of 1000 alive and 8 due, 5 are
    // born. Over the limit the room is negative and the loop does not run.
    const double room = std::clamp(maxParticles, 0, ParticleLimit) - ParticleCount();
    for (int born = 0; born < std::min(due, room); ++born) {
        // Born at some moment of the frame, or a stream would come in clumps.
        Fly(particles.emplace_back(NewParticle()), acceleration, Random::Range(0.0f, std::min(seconds, startLifetime)));
    }
}

void ParticleSystemRenderer::Describe(Fields& fields) {
    Renderer::Describe(fields);
    fields("renderMode", renderMode, {"Billboard", "Stretch"});
    fields("lengthScale", lengthScale);
    fields("velocityScale", velocityScale);
}

void ParticleSystemRenderer::Draw(DrawTarget& target) {
    const auto* system = GetComponent<ParticleSystem>();
    if (!system) return;

    // The camera's axes in the particles' space.
    const Quaternion facing = glm::conjugate(GetTransform().Rotation()) * target.GetCamera()->GetTransform().Rotation();
    const Vector3 right = facing * Vector3(1, 0, 0);
    const Vector3 up = facing * Vector3(0, 1, 0);
    const ColorGradient& fade = system->colorOverLifetime;

    corners.resize(system->Particles().size() * 4);
    Vertex* corner = corners.data();
    for (const auto& particle : system->Particles()) {
        Vector2 along(std::sin(particle.rotation), std::cos(particle.rotation));
        float length = particle.size;
        if (renderMode == ParticleRenderMode::Stretch) {
            const Vector2 way(glm::dot(particle.velocity, right), glm::dot(particle.velocity, up));
            // One that flies straight at the camera has no way on the screen. It keeps its
            // rotation, as normalizing zero would give NaN.
            if (glm::length(way) > 0) along = glm::normalize(way);
            length = particle.size * lengthScale + glm::length(particle.velocity) * velocityScale;
        }
        const Vector3 height = (right * along.x + up * along.y) * length;
        const Vector3 width = (right * along.y - up * along.x) * particle.size;
        // `Evaluate` needs a key, hence white for an empty gradient.
        const Color32 color =
            ToColor32(system->startColor *
                      (fade.keys.empty() ? Color::White() : fade.Evaluate(particle.age / particle.lifetime)));
        for (const Vector2& uv : QuadCorners) {
            *corner++ = {particle.position + width * (uv.x - 0.5f) + height * (uv.y - 0.5f), color, uv};
        }
    }
    mesh->SetQuads(corners);
    target.Draw({.mesh = mesh.get(),
                 .material = (IsAlive(sharedMaterial) ? sharedMaterial : Slot<Sparks>().material).get(),
                 .model = GetTransform().LocalToWorld()});
}

}  // namespace torvane

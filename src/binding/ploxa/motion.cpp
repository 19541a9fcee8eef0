/*
 * Registers animation, particles and physics for scripts. Simulation settings such as Speed, Mass
 * and Velocity are bound as plain fields, while calls such as Play and AddForce are methods. The
 * 3D and 2D physics types form two separate families, each rooted in Component.
 */
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/motion/animator.h"
#include "engine/motion/particle_system.h"
#include "engine/motion/physics.h"
#include "engine/motion/physics_2d.h"

namespace torvane {
namespace {

void BindAnimation(const ScriptSurface::Space& ploxa) {
    ploxa.Class<Animator, Component>("Animator")
        .Field("Speed", &Animator::speed)
        .Property("CurrentClipName", &Animator::CurrentClipName)
        .Method("GetBool", &Animator::GetBool, {"parameter"})
        .Method("SetBool", &Animator::SetBool, {"parameter", "value"});
    ploxa.Class<ParticleSystem, Component>("ParticleSystem")
        .Field("StartSize", &ParticleSystem::startSize)
        .Field("StartColor", &ParticleSystem::startColor)
        .Property("IsPlaying", &ParticleSystem::IsPlaying)
        .Property("ParticleCount", &ParticleSystem::ParticleCount)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop);
    // Its base, Renderer, is registered in render.cpp, so BindPloxaRender has to run before
    // BindPloxaMotion.
    ploxa.Class<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer");
}

void BindPhysics(const ScriptSurface::Space& ploxa) {
    // Scripts receive hits and do not make them: there is no constructor and each field is
    // read-only.
    ploxa.Value<RaycastHit>("RaycastHit")
        .ReadOnlyField("Point", &RaycastHit::point)
        .ReadOnlyField("Normal", &RaycastHit::normal)
        .ReadOnlyField("Distance", &RaycastHit::distance)
        .ReadOnlyField("Collider", &RaycastHit::collider);
    // Center sits on the base, so box and sphere colliders both have it and add only their own
    // dimensions.
    ploxa.Class<Collider, Component>("Collider").Field("Center", &Collider::center);
    ploxa.Class<BoxCollider, Collider>("BoxCollider").Field("Size", &BoxCollider::size);
    ploxa.Class<SphereCollider, Collider>("SphereCollider").Field("Radius", &SphereCollider::radius);
    ploxa.Class<Rigidbody, Component>("Rigidbody")
        .Field("Mass", &Rigidbody::mass)
        .Field("Drag", &Rigidbody::drag)
        .Field("Velocity", &Rigidbody::velocity)
        .Method("AddForce", &Rigidbody::AddForce, {"force"});

    // Collider2D does not derive from Collider, so code that looks for a Collider will not find
    // the 2D shapes. It has Offset where the 3D base has Center.
    ploxa.Class<Collider2D, Component>("Collider2D")
        .Field("Offset", &Collider2D::offset)
        .Field("IsTrigger", &Collider2D::isTrigger);
    ploxa.Class<BoxCollider2D, Collider2D>("BoxCollider2D").Field("Size", &BoxCollider2D::size);
    ploxa.Class<CircleCollider2D, Collider2D>("CircleCollider2D").Field("Radius", &CircleCollider2D::radius);
    // Only fields are bound here; there is no AddForce as on Rigidbody, so scripts steer a 2D body
    // through Velocity and GravityScale.
    ploxa.Class<Rigidbody2D, Component>("Rigidbody2D")
        .Field("Velocity", &Rigidbody2D::velocity)
        .Field("GravityScale", &Rigidbody2D::gravityScale);
}

}  // namespace

void BindPloxaMotion(ScriptSurface& surface) {
    BindAnimation(surface.Ploxa());
    BindPhysics(surface.Ploxa());
}

}  // namespace torvane

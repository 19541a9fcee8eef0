/*
 * Binds each concrete motion component to its name in the catalog that the caller passes. The
 * bases, such as `Collider` and `Collider2D`, are left out, as no object can be made of them
 * alone.
 */
#include "engine/motion/components.h"

#include "engine/motion/animator.h"
#include "engine/motion/particle_system.h"
#include "engine/motion/physics.h"
#include "engine/motion/physics_2d.h"

namespace torvane {

void RegisterMotionComponents(ComponentCatalog& catalog) {
    catalog.Add<Animator>("Animator")
        .Add<ParticleSystem>("ParticleSystem")
        .Add<ParticleSystemRenderer>("ParticleSystemRenderer")
        .Add<BoxCollider>("BoxCollider")
        .Add<SphereCollider>("SphereCollider")
        .Add<Rigidbody>("Rigidbody")
        .Add<BoxCollider2D>("BoxCollider2D")
        .Add<CircleCollider2D>("CircleCollider2D")
        .Add<Rigidbody2D>("Rigidbody2D");
}

}  // namespace torvane

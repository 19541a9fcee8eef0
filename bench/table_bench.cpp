/*
 * Checks that rubbing a card uploads no vertices, and that the time of a particle frame grows
 * about in step with the number of particles. Each measurement builds an engine and a scene of its
 * own, so no scene carries over to the next. The particles are timed without a window and then
 * with one, and the last of these runs also supplies the count of draw calls.
 */
#include "bench.h"
#include "engine/devices/window.h"
#include "engine/motion/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"
#include "table/creat_card.h"

using namespace torvane;
using namespace torvane::bench;

namespace {

void Rubbing() {
    BenchEngine engine;
    SceneObject::Create().AddComponent<Camera>();
    SceneObject::Create().AddComponent<CreatCard>();
    Input::Post(Input::PointerEvent{Input::PointerEvent::Kind::Down, {100, 100}});
    // The press gets a frame of its own before the counting, so what the first picture uploads
    // stays out of the sum.
    engine.Frame();

    int64_t uploaded = 0;
    for (int step = 1; step <= 100; ++step) {
        Input::Post(Input::PointerEvent{Input::PointerEvent::Kind::Move, {100 + 5 * step, 100}});
        engine.Frame();
        uploaded += Graphics::Stats().verticesUploaded;
    }
    ReportCount("100 frames of rubbing", uploaded, "vertices uploaded", 0);
}

// The best time of a frame in which that many particles fly, die and are born.
double ParticleFrameSeconds(int count, bool drawn, int& drawCalls) {
    BenchEngine engine;
    if (drawn) Window::Open({.headless = true});
    SceneObject::Create().AddComponent<Camera>().GetTransform().SetPosition({0, 0, -10});
    auto& system = SceneObject::Create().AddComponent<ParticleSystem>();
    system.GetSceneObject().AddComponent<ParticleSystemRenderer>();
    system.maxParticles = count;
    // At a lifetime of one second this rate would keep 1,100 alive for a count of 1,000, so the
    // system stays at its cap while particles die.
    system.rateOverTime = 1.1f * count;
    system.startLifetime = 1;
    system.startSize = 0.1f;
    system.colorOverLifetime.keys = {{0, Color::White()}, {1, Color::Clear()}};

    double best = 1;
    for (int frame = 0; frame < 200; ++frame) {
        const double seconds = SecondsOf([&] {
            engine.Frame();
            Graphics::ReadScreen(0, 0, 1, 1);  // waits until the frame is really drawn
        });
        // Frames in which the system is still filling up have less to do and would win unfairly.
        if (system.ParticleCount() == count) best = std::min(best, seconds);
    }
    drawCalls = Graphics::Stats().drawCalls;
    return best;
}

}  // namespace

TORVANE_BENCH(Table) {
    Rubbing();
    int drawCalls = 0;
    for (const bool drawn : {false, true}) {
        const double few = ParticleFrameSeconds(1000, drawn, drawCalls);
        // Overwrites drawCalls, so the count reported at the end belongs to 10,000 particles with
        // pixels.
        const double many = ParticleFrameSeconds(10000, drawn, drawCalls);
        Report(drawn ? "10,000 particles against 1,000, with pixels" : "10,000 particles against 1,000", many * 1e6,
               few * 1e6, "us", AtMost(12));
    }
    ReportCount("10,000 particles", drawCalls, "draw calls", 1);
}

/*
 * Measures a frame in which nothing happens, by its allocations, and a frame that destroys 50,000
 * objects, by its time in two orders. Each destruction is timed on a new engine, so no round
 * inherits objects from another.
 */
#include <algorithm>
#include <vector>

#include "bench.h"
#include "core/timer_manager.h"
#include "engine/scene/scene_object.h"

namespace torvane::bench {
namespace {

struct Idle final : Component {
    void Update() override { ++frames; }
    int frames = 0;
};

TORVANE_BENCH(Frame) {
    BenchEngine engine;
    for (int i = 0; i < 1000; ++i) SceneObject::Create().AddComponent<Idle>();
    // The delay of 3600 is far longer than the two frames run here, so the timers only wait.
    for (int i = 0; i < 100; ++i) TimerManager::AddDelayHandler([](float) {}, 3600, 1);
    const auto frame = [&] {
        engine.Frame();
        TimerManager::Update(Time::UnscaledDeltaTime());
    };
    // Runs once uncounted, so that what the first frame sets up is not charged to an idle one.
    frame();
    ReportCount("A frame of 1,000 idle components and 100 waiting timers", static_cast<double>(AllocationsOf(frame)),
                "allocations", 0);
}

// The objects are made in one frame and destroyed in the next, in one order or the other; the frame that destroys them
// is timed.
double SecondsToDestroy(int count, bool oldestFirst) {
    BenchEngine engine;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < count; ++i) objects.push_back(&SceneObject::Create());
    engine.Frame();
    if (!oldestFirst) std::ranges::reverse(objects);
    for (SceneObject* object : objects) Destroy(object);
    return SecondsOf([&] { engine.Frame(); });
}

TORVANE_BENCH(Destroy) {
    constexpr int Count = 50000;
    double oldest = 1e9, newest = 1e9;
    for (int round = 0; round < 3; ++round) {
        oldest = std::min(oldest, SecondsToDestroy(Count, true));
        newest = std::min(newest, SecondsToDestroy(Count, false));
    }
    // If each removal searched the roots from one end, one order would take about 1.25 billion
    // steps and the other 50,000, so the ratio exposes such a search.
    Report("Destroying 50,000 roots oldest first, against newest first", oldest * 1e3, newest * 1e3, "ms", AtMost(2));
}

}  // namespace
}  // namespace torvane::bench

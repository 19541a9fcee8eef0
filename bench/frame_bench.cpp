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
    for (int i = 0; i < 100; ++i) TimerManager::AddDelayHandler([](float) {}, 3600, 1);
    const auto frame = [&] {
        engine.Frame();
        TimerManager::Update(Time::UnscaledDeltaTime());
    };
    frame();
    ReportCount("A frame of 1,000 idle components and 100 waiting timers", static_cast<double>(AllocationsOf(frame)),
                "allocations", 0);
}

}  // namespace
}  // namespace torvane::bench

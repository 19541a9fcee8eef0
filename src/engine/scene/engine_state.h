// What an engine is made of. Only the sources of this folder include it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/owner_thread.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace torvane {

struct ObjectTable {
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    std::vector<Entry> entries{1};  // the first is never used, so that the empty id finds nothing
    std::vector<uint32_t> vacant;
    uint32_t lastGeneration = 0;
};

struct FrameClock {
    // Moves to the frame that begins at `now`, in seconds since the start.
    void Advance(double now);

    std::atomic<double> gameTime = 0;
    std::atomic<double> unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    bool inFixedStep = false;
    int64_t frameCount = 0;
};

struct Engine::State {
    State(ApplicationSettings settings, Clock& clock);

    ApplicationSettings settings;
    Clock& clock;
    const double startedAt;
    const OwnerThread mainThread;

    ObjectTable objects;
    FrameClock time;
    Scheduler routines;
    Scene scene;

    struct MadeSlot {
        size_t index;
        void (*destroy)(void*);
    };
    std::recursive_mutex slotMutex;  // also guards the hooks, which the constructors of slots add
    std::vector<MadeSlot> madeSlots;
    std::array<std::deque<std::function<void()>>, static_cast<size_t>(Phase::Stop) + 1> hooks;

    int targetFrameRate = 0;
    bool runInBackground = false;
    bool paused = false;
    bool focused = true;
    bool stopping = false;
    Screen::Wishes screenWishes;
    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
};

inline Engine::State& EngineState() { return Engine::Current().GetState(); }

// The engine's calls into the input and the preferences.
void BeginInputFrame();
void SavePendingPreferences();

}  // namespace torvane

/*
 * Runs the frame loop and manages the lifetime of the engine's slots, hooks and scene. `Run`
 * repeats `RunFrame`, which advances the clock and then alternates scene updates, routine passes
 * and hooks in a fixed order. Slots are made on demand and listed as they are finished, and the
 * destructor walks that list backwards after `Stop`.
 */
#include "engine/scene/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/scene/engine_state.h"

namespace torvane {
namespace {

constexpr int DefaultFrameRate = 60;

std::string AbsoluteFolder(const std::string& path) { return Files::FullPath(path.empty() ? "." : path); }

}  // namespace

Engine::State::State(ApplicationSettings given, Clock& clock)
    : settings(std::move(given)), clock(clock), startedAt(clock.Seconds()) {
    settings.persistentDataPath = AbsoluteFolder(settings.persistentDataPath);
    settings.streamingAssetsPath = AbsoluteFolder(settings.streamingAssetsPath);
    Files::CreateFolder(settings.persistentDataPath);
}

Engine::Engine(ApplicationSettings settings, Clock& clock)
    : state(std::make_unique<State>(std::move(settings), clock)) {
    if (current) throw InvalidOperationException("An engine is already running");
    current = this;
}

Engine::~Engine() {
    Stop();
    // A destructor may ask for a slot, which is then made anew and goes next.
    while (true) {
        std::unique_lock lock(state->slotMutex);
        if (state->madeSlots.empty()) break;
        const State::MadeSlot made = state->madeSlots.back();
        // Taken off the list before it is destroyed, so that a slot made by the destructor lands
        // at the back and is the next to go.
        state->madeSlots.pop_back();
        lock.unlock();
        made.destroy(slots[made.index]);
        slots[made.index] = nullptr;
    }
    for (auto& hooks : state->hooks) hooks.clear();
    state->scene.DestroyAll();
    current = nullptr;
}

bool Engine::IsMainThread() { return current && current->state->mainThread.IsCurrent(); }
bool Engine::IsStopping() const { return state->stopping; }

void Engine::Run() {
    using namespace std::chrono;
    auto due = steady_clock::now();
    while (!quitRequested) {
        RunFrame();
        if (!state->settings.throttled) continue;
        const int rate = state->targetFrameRate > 0 ? state->targetFrameRate : DefaultFrameRate;
        // At 60 frames per second the step is about 16.7 ms: a 10 ms frame sleeps the remaining
        // 6.7. After a 50 ms frame `due` becomes the present, so lost time is not made up by a
        // burst of short frames.
        due = std::max(due + nanoseconds(1s) / rate, steady_clock::now());
        std::this_thread::sleep_until(due);
    }
    Stop();
}

void Engine::RunFrame() {
    if (state->stopping) return;
    FrameClock& time = state->time;
    Scene& scene = state->scene;

    // Messages still run without the focus, as they may bring it back. The clock does not advance,
    // so the next full frame spans the whole gap, which `Advance` caps for game time.
    if (!state->focused && !state->runInBackground) return RunHooks(Phase::NativeMessages);
    time.Advance(Time::RealtimeSinceStartup());
    RunHooks(Phase::NativeMessages);
    BeginInputFrame();
    RunHooks(Phase::Events);
    scene.StartComponents();

    time.inFixedStep = true;
    // Steps through game time in whole fixed steps and carries the rest over: from 0 to 0.05 s it
    // runs two steps, and 0.01 s waits for a later frame.
    while (time.fixedTime + Time::FixedDeltaTime <= time.gameTime) {
        time.fixedTime += Time::FixedDeltaTime;
        scene.FixedUpdate();
        RunHooks(Phase::Physics);
        state->routines.RunPass(Wait::Pass::FixedStep);
    }
    time.inFixedStep = false;

    scene.Update();
    state->routines.RunPass(Wait::Pass::Frame);
    RunHooks(Phase::Animation);
    // What the updates attached starts before it is first drawn.
    scene.StartComponents();
    scene.LateUpdate();
    RunHooks(Phase::Layout);
    RunHooks(Phase::Render);
    state->routines.RunPass(Wait::Pass::EndOfFrame);
    RunHooks(Phase::Present);
    scene.EndFrame(time.gameTime);
}

void Engine::Stop() {
    if (std::exchange(state->stopping, true)) return;
    state->scene.NotifyQuit();
    state->scene.DestroyAll();
    RunHooks(Phase::Stop);
    // Saved last, so that preferences set by the quit notice, `OnDestroy` or a `Stop` hook are
    // included.
    SavePendingPreferences();
}

void Engine::SetPaused(bool paused) {
    if (std::exchange(state->paused, paused) == paused) return;
    state->scene.NotifyPause(paused);
    if (paused) EnterBackground();
}

void Engine::SetFocused(bool focused) {
    if (std::exchange(state->focused, focused) == focused) return;
    state->scene.NotifyFocus(focused);
    if (!focused && state->settings.platform == RuntimePlatform::IPhone) EnterBackground();
}

// A phone may end the application from here on without a word.
void Engine::EnterBackground() {
    RunHooks(Phase::Background);
    SavePendingPreferences();
}

void Engine::On(Phase phase, std::function<void()> hook) {
    const std::lock_guard lock(state->slotMutex);
    state->hooks[static_cast<size_t>(phase)].push_back(std::move(hook));
}

void Engine::RunHooks(Phase phase) {
    const auto& hooks = state->hooks[static_cast<size_t>(phase)];
    for (size_t i = 0;; ++i) {
        // Locked only to look up the hook, not while it runs. A hook may add another to the same
        // phase: the size is read anew each time, so the new one runs in this pass, and a deque's
        // `push_back` leaves references valid.
        std::unique_lock lock(state->slotMutex);
        if (i == hooks.size()) return;
        const auto& hook = hooks[i];
        lock.unlock();
        Log::Guard(hook);
    }
}

size_t Engine::NextSlotIndex() {
    // Numbers the slot types of the program; it holds nothing of a run.
    static std::atomic<size_t> count = 0;
    const size_t index = count++;
    if (index >= MaxSlots) throw InvalidOperationException("Too many kinds of slot; raise Engine::MaxSlots");
    return index;
}

void* Engine::MakeSlot(size_t index, void* (*create)(), void (*destroy)(void*)) {
    const std::lock_guard lock(state->slotMutex);
    // Checked again under the lock, since another thread may have made the slot meanwhile. The
    // mutex is recursive because `create` may ask for further slots; those are listed first and so
    // destroyed after this one.
    if (!slots[index]) {
        slots[index] = create();
        state->madeSlots.push_back({index, destroy});
    }
    return slots[index];
}

}  // namespace torvane

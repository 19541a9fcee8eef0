#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/scene/application.h"
#include "engine/scene/clock.h"

namespace torvane {

// The places in a frame where a service of the engine does its work, in their order.
enum class Phase {
    NativeMessages,  // also where back ends collect what happened outside
    Events,          // the frame's input has been taken in
                     // components start
    Physics,         // once in each fixed step, after the components' FixedUpdate
                     // components update, routines go on
    Animation,       // tweens, animators, particles
                     // components update late
    Layout,
    Render,
    Present,     // after the routines that wait for the end of the frame, so that they can still read it
                 // objects are destroyed
    Background,  // when the application goes to the background, where a phone may end it without a word: put on disk
                 // what must survive; the preferences are saved after it
    Stop,        // once, when the engine stops and all objects are gone: where threads are joined
};

// One run of the application: its frame loop, and the owner of everything that would otherwise be global. There is at
// most one engine at a time, and the thread that makes it is the main thread.
class Engine {
public:
    // The clock must outlive the engine.
    Engine(ApplicationSettings settings, Clock& clock);
    // Stops, then destroys the slots, the last made first.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() { return *current; }
    static bool Exists() { return current != nullptr; }
    static bool IsMainThread();

    // Runs frames at the target rate until a quit is requested, then stops.
    void Run();
    void RunFrame();
    // Any thread, or a signal handler, may call.
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }
    // The orderly stop, once: the quit notice, the destruction of every object, the `Stop` hooks.
    void Stop();
    bool IsStopping() const;

    // For the back end: the application went to the background or came back; it lost or gained the focus. An iPhone
    // tells of the background by the loss of the focus.
    void SetPaused(bool paused);
    void SetFocused(bool focused);

    // Has `hook` called in that phase for the rest of the run. What it raises is logged. A slot's constructor is the
    // usual caller.
    void On(Phase phase, std::function<void()> hook);

    // See `Slot`.
    template <class T>
    T& GetSlot() {
        static const size_t index = NextSlotIndex();
        void* value = slots[index].load(std::memory_order_acquire);
        if (!value)
            value = MakeSlot(index, []() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(value);
    }

    struct State;
    State& GetState() const { return *state; }

private:
    static constexpr size_t MaxSlots = 256;
    static size_t NextSlotIndex();
    void* MakeSlot(size_t index, void* (*create)(), void (*destroy)(void*));
    void RunHooks(Phase phase);
    void EnterBackground();

    static inline Engine* current = nullptr;
    std::array<std::atomic<void*>, MaxSlots> slots{};
    std::atomic<bool> quitRequested = false;
    std::unique_ptr<State> state;
};

// The running engine's one T, made on first use and destroyed with the engine. This is where a static class keeps its
// state. Any thread may ask for a slot; what the T then allows is its own affair. A slot that another one's destructor
// needs must be asked for in that one's constructor.
template <class T>
T& Slot() {
    return Engine::Current().GetSlot<T>();
}

}  // namespace torvane

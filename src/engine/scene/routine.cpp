/*
 * Runs coroutines across frames. Start runs a routine up to its first wait; after that, RunPass
 * polls the waits of its kind and resumes the routines whose wait is over. Awaiting a Task or
 * finishing one only names the next step through Continue, and awaiting a Wait stores it through
 * Park; the loop in Resume acts on both.
 */
#include "engine/scene/routine.h"

#include "base/errors.h"
#include "base/log.h"
#include "engine/scene/engine_state.h"

namespace torvane {

struct detail::RoutineRun {
    // `next` has to be set from `root`, which is declared before it and by then holds the frame;
    // the parameter `routine` has been moved from.
    RoutineRun(Component& owner, Routine routine, RoutineFailure onFailure)
        : owner(owner.Id()), root(std::move(routine)), onFailure(std::move(onFailure)), next(root.frame) {
        root.frame.promise().run = this;
    }

    // Runs until the routine waits or ends.
    void Resume() {
        wait = nullptr;
        running = true;
        // When a routine awaits task A, the steps are the routine, A, then the routine again. The
        // root has no caller, so its end leaves `next` null and the loop stops.
        while (const auto step = std::exchange(next, nullptr)) {
            step.resume();
            if (wait) break;
        }
        running = false;
        if (wait) {
            next = parked;
            // Stop was called while the routine ran, and the unwinding was put off until now.
            if (done) Finish(nullptr);
        } else {
            Finish(root.frame.promise().failure);
        }
    }

    void Poll() {
        bool over = false;
        running = true;  // the wait lives in the routine, which must not be unwound under it
        try {
            over = wait->IsOver();
        } catch (const std::exception&) {
            running = false;
            return Finish(std::current_exception());
        }
        running = false;
        if (done) return Finish(nullptr);
        if (over) Resume();
    }

    void Stop() {
        done = true;
        // While a step or a wait's IsOver is running, its frame cannot be destroyed; Resume or
        // Poll then finishes the job.
        if (!running) Finish(nullptr);
    }

    // `failure` is passed by value because the promise that held it is destroyed along with
    // `root`.
    void Finish(std::exception_ptr failure) {
        done = true;
        wait = nullptr;
        const RoutineFailure report = std::exchange(onFailure, nullptr);
        // Destroys the frame and, with it, the tasks it was awaiting. `done` is already set, so a
        // destructor that calls Stop through a handle does not get back in here.
        root = Routine();
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            Log::Guard([&] { report ? report(error) : Log::Exception(error); });
        }
    }

    const ObjectId owner;
    Routine root;
    RoutineFailure onFailure;
    std::coroutine_handle<> next;
    std::coroutine_handle<> parked;
    Wait* wait = nullptr;
    int64_t parkedInFrame = 0;
    bool running = false;
    bool done = false;
};

void detail::Park(RoutineRun& run, std::coroutine_handle<> step, Wait& wait) {
    run.parked = step;
    run.wait = &wait;
    run.parkedInFrame = Time::FrameCount();
}

void detail::Continue(RoutineRun& run, std::coroutine_handle<> step) { run.next = step; }

RoutineHandle Scheduler::Start(Component& owner, Routine routine, RoutineFailure onFailure) {
    if (!routine) throw ArgumentNullException("routine");
    const auto run = std::make_shared<detail::RoutineRun>(owner, std::move(routine), std::move(onFailure));
    // Listed before it first runs, so that StopAll can find it even during its opening steps.
    runs.push_back(run);
    run->Resume();
    return RoutineHandle(run);
}

void Scheduler::RunPass(Wait::Pass pass) {
    const int64_t frame = Time::FrameCount();
    // By index, and only as far as the list went: routines start other routines.
    for (size_t i = 0, count = runs.size(); i < count; ++i) {
        detail::RoutineRun& run = *runs[i];
        // `done` is tested first, since a finished run has no wait to ask.
        if (run.done || run.wait->GetPass() != pass) continue;
        // A frame wait begun in frame 10 is first polled in frame 11. The other passes have no
        // such limit.
        if (pass != Wait::Pass::Frame || run.parkedInFrame != frame) run.Poll();
    }
    // Erasing only after the loop keeps the indices valid. Handles to the erased runs expire and
    // count as done.
    std::erase_if(runs, [](const auto& run) { return run->done; });
}

void Scheduler::StopAll(const Component& owner) {
    // By index, because the destructors that Stop runs may start routines and so grow the list.
    for (size_t i = 0, count = runs.size(); i < count; ++i) {
        if (runs[i]->owner == owner.Id() && !runs[i]->done) runs[i]->Stop();
    }
}

bool RoutineHandle::IsDone() const {
    const auto alive = run.lock();
    return !alive || alive->done;
}

void RoutineHandle::Stop() const {
    if (const auto alive = run.lock(); alive && !alive->done) alive->Stop();
}

// The due time is fixed at construction: 0.5 seconds from 10.0 ends in the first later frame whose
// time is at least 10.5.
WaitForSeconds::WaitForSeconds(double seconds) : due(Time::GameTime() + seconds) {}
bool WaitForSeconds::IsOver() { return Time::GameTime() >= due; }

WaitForSecondsRealtime::WaitForSecondsRealtime(double seconds) : due(Time::RealtimeSinceStartup() + seconds) {}
bool WaitForSecondsRealtime::IsOver() { return Time::RealtimeSinceStartup() >= due; }

}  // namespace torvane

// Routines: work that is spread over frames, written as C++20 coroutines. Main thread only.
//
//     Routine Door::Close(float seconds) {
//         co_await WaitForSeconds(seconds);
//         const bool locked = co_await TryLock();  // a Task<bool>
//     }
//     StartRoutine(Close(2));
//
// A routine does nothing until it is started or awaited. Stopping one unwinds it, so clean-up is a destructor. A
// routine is a named function that takes its arguments by value: a coroutine lambda's captures would dangle.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace torvane {

class Wait;

namespace detail {

// One started routine with everything that it is awaiting.
struct RoutineRun;
void Park(RoutineRun& run, std::coroutine_handle<> step, Wait& wait);
// Makes `step` the one that runs next, from the scheduler's loop, so that long chains take no stack.
void Continue(RoutineRun& run, std::coroutine_handle<> step);

struct PromiseBase {
    struct Return : std::suspend_always {
        template <class Promise>
        void await_suspend(std::coroutine_handle<Promise> self) const noexcept {
            Continue(*self.promise().run, self.promise().caller);
        }
    };

    std::suspend_always initial_suspend() const noexcept { return {}; }
    Return final_suspend() const noexcept { return {}; }
    void unhandled_exception() { failure = std::current_exception(); }

    RoutineRun* run = nullptr;
    std::coroutine_handle<> caller;
    std::exception_ptr failure;
};

template <class T>
struct PromiseOf : PromiseBase {
    void return_value(T value) { result.emplace(std::move(value)); }
    std::optional<T> result;
};

template <>
struct PromiseOf<void> : PromiseBase {
    void return_void() const {}
};

}  // namespace detail

// A routine with a result. Awaiting it runs it at once, as part of the awaiting routine, and raises what it raises.
template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseOf<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };

    Task() = default;
    Task(Task&& other) noexcept : frame(std::exchange(other.frame, nullptr)) {}
    Task& operator=(Task other) noexcept {
        std::swap(frame, other.frame);
        return *this;
    }
    ~Task() {
        if (frame) frame.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(frame); }

    bool await_ready() const { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> caller) {
        frame.promise().caller = caller;
        frame.promise().run = caller.promise().run;
        detail::Continue(*frame.promise().run, frame);
    }
    T await_resume() {
        if (frame.promise().failure) std::rethrow_exception(frame.promise().failure);
        if constexpr (!std::is_void_v<T>) return std::move(*frame.promise().result);
    }

private:
    friend struct detail::RoutineRun;
    explicit Task(std::coroutine_handle<promise_type> frame) : frame(frame) {}

    std::coroutine_handle<promise_type> frame;
};

using Routine = Task<void>;
using RoutineFailure = std::function<void(const std::exception&)>;

// Something that a routine awaits. The engine asks `IsOver` once in each pass of its kind, from the next pass on. A
// subclass may hide `await_ready` to skip the wait, and `await_resume` to give a result.
class Wait {
public:
    enum class Pass { Frame, FixedStep, EndOfFrame };

    explicit Wait(Pass pass = Pass::Frame) : pass(pass) {}
    Wait(const Wait&) = default;
    virtual ~Wait() = default;

    virtual bool IsOver() { return true; }
    Pass GetPass() const { return pass; }

    bool await_ready() const { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> step) {
        detail::Park(*step.promise().run, step, *this);
    }
    void await_resume() const {}

private:
    Pass pass;
};

// Waits of the pass `Frame` end after the updates of a later frame, never in the frame that began them.
inline Wait NextFrame() { return Wait(); }
inline Wait WaitForFixedUpdate() { return Wait(Wait::Pass::FixedStep); }
// Ends once the frame has been drawn.
inline Wait WaitForEndOfFrame() { return Wait(Wait::Pass::EndOfFrame); }

// Game time, which follows the time scale.
class WaitForSeconds final : public Wait {
public:
    explicit WaitForSeconds(double seconds);
    bool IsOver() override;

private:
    double due;
};

class WaitForSecondsRealtime final : public Wait {
public:
    explicit WaitForSecondsRealtime(double seconds);
    bool IsOver() override;

private:
    double due;
};

// Does not wait at all when the condition holds already.
template <class F>
class WaitUntil final : public Wait {
public:
    explicit WaitUntil(F condition) : condition(std::move(condition)) {}
    bool IsOver() override { return condition(); }
    bool await_ready() { return condition(); }

private:
    F condition;
};

// Work that the engine finishes by itself, such as a load. It is shared through `std::shared_ptr`, and scripts can
// wait on it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const { return IsDone() ? 1 : 0; }
};

// Refers to a started routine without owning it. An empty handle counts as done.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineRun> run) : run(std::move(run)) {}

    // The routine ended, failed or was stopped.
    bool IsDone() const;
    // Unwinds the routine; one that stops itself runs on until it next waits.
    void Stop() const;

    auto operator co_await() const {
        return WaitUntil([handle = *this] { return handle.IsDone(); });
    }

private:
    std::weak_ptr<detail::RoutineRun> run;
};

}  // namespace torvane

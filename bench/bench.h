// torvane-bench measures each figure against a baseline taken in the same run, so that a ratio means the same on any
// machine. It prints one line a measurement. `torvane-bench WORD...` runs the groups whose names hold a word.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/engine.h"

// Defines a group of measurements: TORVANE_BENCH(Binding) { ... }
#define TORVANE_BENCH(group)                                                        \
    static void Bench##group();                                                     \
    static const ::torvane::bench::Registration bench##group(#group, Bench##group); \
    static void Bench##group()

namespace torvane::bench {

using Work = std::function<void()>;

struct Registration {
    Registration(const char* name, void (*run)());
};

// The ratio that a measurement is meant to keep.
struct Goal {
    double ratio;
    bool isCeiling;
};
inline Goal AtMost(double ratio) { return {ratio, true}; }
inline Goal AtLeast(double ratio) { return {ratio, false}; }

// Prints a line: name, our figure, the baseline's, their ratio and the goal.
void Report(std::string_view name, double ours, double baseline, std::string_view unit, Goal goal);
// Prints a line for a figure that has a limit of its own, such as a number of allocations.
void ReportCount(std::string_view name, double count, std::string_view unit, double limit);

// Times the two in turn, many times, and reports the best time of each, divided by the `operations` that one run does.
void Compare(std::string_view name, const Work& ours, const Work& baseline, Goal goal, int operations = 1);

double SecondsOf(const Work& work);
// The calls of operator new on this thread during `work`.
int64_t AllocationsOf(const Work& work);

// An engine in a temporary folder that is deleted with it. The log is dropped, except for errors.
class BenchEngine {
public:
    // On a manual clock, or on `clock`.
    explicit BenchEngine(RuntimePlatform platform = RuntimePlatform::Desktop, Clock* clock = nullptr);
    ~BenchEngine();

    // Holds "data" and "content".
    const std::string& Folder() const { return folder; }
    // Stops the engine and starts another on the same folders.
    void Restart();
    // Moves the manual clock by a thirtieth of a second and runs a frame.
    void Frame();

private:
    std::string folder;
    ApplicationSettings settings;
    ManualClock manualClock;
    Clock& clock;
    std::unique_ptr<Engine> engine;
};

}  // namespace torvane::bench

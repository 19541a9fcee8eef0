/*
 * Runs registered groups of measurements and prints a table row for each figure. Each group's
 * static Registration puts its function in one map, which main walks in name order, running the
 * groups picked by the arguments. Inside a group, Compare times two workloads and passes the
 * result to Report, while ReportCount takes a figure with a limit of its own; both end in
 * PrintLine. The replaced operator new feeds AllocationsOf, and BenchEngine lends a group an
 * engine on a temporary folder.
 */
#include "bench.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"

namespace {
// One counter a thread, so allocations made by other threads are not charged to the work being
// measured.
thread_local int64_t allocations = 0;
}

// Counts calls, not bytes, and deletes are not subtracted. A size of 0 becomes 1 because malloc(0)
// may return null, which would be taken here for a lack of memory.
void* operator new(size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace torvane::bench {
namespace {

// The map is built on the first call, so a Registration in another file finds it ready, whatever
// order the files' statics are initialized in.
std::map<std::string, void (*)()>& Groups() {
    static std::map<std::string, void (*)()> groups;
    return groups;
}

std::string Figure(double value, std::string_view unit) {
    return fmt::format("{:.{}f} {}", value, value < 100 ? 1 : 0, unit);
}

void PrintLine(std::string_view name, std::string_view ours, std::string_view baseline, std::string_view ratio,
               std::string_view goal, bool met) {
    fmt::print("{:<62} {:>16} {:>16} {:>7}  {}{}\n", name, ours, baseline, ratio, goal, met ? "" : "  MISSED");
    std::fflush(stdout);
}

}  // namespace

// Names must differ across all files: a second group of the same name replaces the first.
Registration::Registration(const char* name, void (*run)()) { Groups()[name] = run; }

void Report(std::string_view name, double ours, double baseline, std::string_view unit, Goal goal) {
    // The verdict uses the unrounded ratio: 1.304 against AtMost(1.3) prints as 1.30 and is still
    // missed.
    const double ratio = ours / baseline;
    PrintLine(name, Figure(ours, unit), Figure(baseline, unit), fmt::format("{:.2f}", ratio),
              fmt::format("{} {}", goal.isCeiling ? "<=" : ">=", goal.ratio),
              goal.isCeiling ? ratio <= goal.ratio : ratio >= goal.ratio);
}

void ReportCount(std::string_view name, double count, std::string_view unit, double limit) {
    PrintLine(name, fmt::format("{:g} {}", count, unit), "-", "-", fmt::format("<= {} {}", limit, unit),
              count <= limit);
}

double SecondsOf(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(std::string_view name, const Work& ours, const Work& baseline, Goal goal, int operations) {
    double bestOurs = 1e9, bestBaseline = 1e9, spent = 0;
    // At least five rounds, and more until both sides together have taken a second: two works of
    // 10 ms each get about 50 rounds. The minimum then discards rounds that something else slowed
    // down.
    for (int round = 0; round < 5 || spent < 1; ++round) {
        const double a = SecondsOf(ours), b = SecondsOf(baseline);
        bestOurs = std::min(bestOurs, a / operations);
        bestBaseline = std::min(bestBaseline, b / operations);
        spent += a + b;
    }
    // The baseline picks the unit for both figures, so they can be read side by side: a baseline
    // of 250 ns puts 2 us of ours as 2000 ns.
    const auto [scale, unit] = bestBaseline < 1e-6   ? std::pair(1e9, +"ns")
                               : bestBaseline < 1e-3 ? std::pair(1e6, +"us")
                                                     : std::pair(1e3, +"ms");
    Report(name, bestOurs * scale, bestBaseline * scale, unit, goal);
}

int64_t AllocationsOf(const Work& work) {
    const int64_t before = allocations;
    work();
    return allocations - before;
}

BenchEngine::BenchEngine(RuntimePlatform platform, Clock* given)
    : folder(std::filesystem::temp_directory_path() / "torvane-bench-XXXXXX"), clock(given ? *given : manualClock) {
    // mkdtemp replaces the X's inside `folder` itself, so the paths in `settings` can be built
    // only after it.
    if (!mkdtemp(folder.data())) throw IOException("Cannot create " + folder);
    settings = {
        .platform = platform, .persistentDataPath = folder + "/data", .streamingAssetsPath = folder + "/content"};
    Files::CreateFolder(settings.streamingAssetsPath);
    Restart();
}

BenchEngine::~BenchEngine() {
    // The engine must go before its folder does; left to member destruction, it would outlive the
    // deletion. The deletion is guarded because an exception that leaves a destructor ends the
    // program.
    engine.reset();
    Log::Guard([&] { Files::DeleteFolder(folder); });
}

void BenchEngine::Restart() {
    // Without this reset the new engine would be built while the old one still ran, as assignment
    // destroys the old one last.
    engine.reset();
    engine = std::make_unique<Engine>(settings, clock);
}

void BenchEngine::Frame() {
    manualClock.Advance(1.0 / 30);
    engine->RunFrame();
}

}  // namespace torvane::bench

int main(int argc, char** argv) {
    using namespace torvane;
    const Log::Redirect errorsOnly([](Log::Level level, std::string_view text) {
        if (level == Log::Level::Error) fmt::print(stderr, "error: {}\n", text);
    });
    bench::PrintLine("measurement", "ours", "baseline", "ratio", "goal", true);
    bool failed = false;
    for (const auto& [name, run] : bench::Groups()) {
        const auto isNamed = [&](const char* word) { return Contains(ToLower(name), ToLower(word)); };
        // With no arguments every group runs. `|=` does not short-circuit, so groups after a
        // failed one still run. A missed goal does not affect the exit status.
        if (argc == 1 || std::any_of(argv + 1, argv + argc, isNamed)) failed |= !Log::Guard(run);
    }
    return failed ? 1 : 0;
}

/*
 * Supports tests that drive an engine by hand: temporary folders, gauges of memory and processor
 * time, a captured log and a fixture that steps frames on a manual clock. The fixture fills in its
 * settings, builds the engine from them, and moves the clock before each frame. Log entries are
 * gathered under a mutex, and errors still unclaimed when the capture is destroyed fail the test.
 */
#include "support/engine_test.h"

#include <malloc.h>
#include <sanitizer/allocator_interface.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/text.h"

namespace torvane {

TempFolder::TempFolder() : path(std::filesystem::temp_directory_path() / "torvane-test-XXXXXX") {
    // mkdtemp replaces the six X's in place, so `path` holds the real name afterwards.
    if (!mkdtemp(path.data())) throw IOException("Cannot create " + path);
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a failed deletion there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
    std::string file = *this / name;
    Files::CreateFolder(Files::FolderOf(file));
    Files::Replace(file, content, Files::Durability::Cached);
    return file;
}

int64_t HeapBytes() {
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    // A sanitizer brings its own allocator, whose blocks mallinfo2 would not count.
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

LogCapture::LogCapture()
    : redirect([this](Log::Level level, std::string_view text) {
          const std::lock_guard lock(mutex);
          entries.push_back({std::string(text), level == Log::Level::Error});
      }) {}

LogCapture::~LogCapture() {
    // Claimed only now, so that errors logged after AllowErrors are covered too. TakeErrors locks
    // the mutex itself, so it must not be held here.
    for (const std::string& text : allowed) TakeErrors(text);
    for (const Entry& entry : entries) {
        if (entry.unclaimed) ADD_FAILURE() << "Unexpected error in the log: " << entry.text;
    }
    if (::testing::Test::HasFailure()) std::printf("The test's log:\n%s", Text().c_str());
}

int LogCapture::TakeErrors(std::string_view text) {
    const std::lock_guard lock(mutex);
    int count = 0;
    for (Entry& entry : entries) {
        // The exchange runs only for a matching entry and clears its flag, so a second call with
        // the same text does not count it again.
        if (Contains(entry.text, text) && std::exchange(entry.unclaimed, false)) ++count;
    }
    return count;
}

void LogCapture::AllowErrors(std::string text) { allowed.push_back(std::move(text)); }

int LogCapture::Count(std::string_view text) const {
    const std::lock_guard lock(mutex);
    return static_cast<int>(std::ranges::count_if(entries, [&](const Entry& e) { return Contains(e.text, text); }));
}

std::string LogCapture::Text() const {
    const std::lock_guard lock(mutex);
    std::string text;
    for (const Entry& entry : entries) text += entry.text + "\n";
    return text;
}

EngineTest::EngineTest(RuntimePlatform platform) {
    settings.persistentDataPath = folder / "data";
    settings.streamingAssetsPath = folder / "content";
    Files::CreateFolder(settings.streamingAssetsPath);
    Restart(platform);
}

void EngineTest::Restart() {
    // Without this the new engine would be built while the old one still existed.
    engine.reset();
    engine = std::make_unique<Engine>(settings, clock);
}

void EngineTest::Restart(RuntimePlatform platform) {
    settings.platform = platform;
    Restart();
}

void EngineTest::Step(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) {
        clock.Advance(seconds);
        engine->RunFrame();
    }
}

// Rounds up to whole frames: 0.05 s is 1.5 frames, so two are run.
void EngineTest::StepFor(double seconds) { Step(static_cast<int>(std::ceil(seconds / FrameSeconds))); }

bool EngineTest::StepUntil(const std::function<bool()>& done, double secondsPerFrame) {
    using namespace std::chrono;
    // Real time, since the manual clock may stand still here. `done` is asked before the first
    // frame, so none runs if it already holds.
    const auto limit = steady_clock::now() + 60s;
    while (!done()) {
        if (steady_clock::now() > limit) return false;
        Step(1, secondsPerFrame);
        // Gives other threads time to work between frames.
        std::this_thread::sleep_for(500us);
    }
    return true;
}

}  // namespace torvane

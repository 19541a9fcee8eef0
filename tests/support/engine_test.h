#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/log.h"
#include "engine/scene/engine.h"

// Expects `statement` to raise `kind` with a message that holds `text`.
#define EXPECT_RAISES(statement, kind, text) \
    EXPECT_THAT([&] { (void)(statement); }, ::testing::ThrowsMessage<kind>(::testing::HasSubstr(text)))

namespace torvane {

// A new, empty folder that is deleted with all it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }
    // Writes a file, with the folders above it, and returns its path.
    std::string Write(std::string_view name, std::string_view content) const;

private:
    std::string path;
};

// What the heap holds at this moment: live blocks only, so that freed memory that an allocator keeps does not count.
int64_t HeapBytes();

// The processor time of all threads of the process so far: what work costs, whatever else the machine does.
double ProcessSeconds();

// Keeps the log of a test. An error entry that the test has not claimed fails it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    // Claims the error entries so far that hold `text` and returns how many there were.
    int TakeErrors(std::string_view text);
    // Claims every error entry, past and future, that holds `text`.
    void AllowErrors(std::string text);

    // The number of entries of any level that hold `text`.
    int Count(std::string_view text) const;
    bool Has(std::string_view text) const { return Count(text) > 0; }
    // All entries, one a line.
    std::string Text() const;

private:
    struct Entry {
        std::string text;
        bool unclaimed;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::string> allowed;
    Log::Redirect redirect;
};

// A fresh desktop engine on a manual clock, with "data" and "content" folders of its own.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double FrameSeconds = 1.0 / 30;

    explicit EngineTest(RuntimePlatform platform = RuntimePlatform::Desktop);

    // Stops the engine and starts another with `settings`, on the same folders, as a second run would.
    void Restart();
    void Restart(RuntimePlatform platform);

    // Runs frames, moving the clock by `seconds` before each.
    void Step(int frames = 1, double seconds = FrameSeconds);
    // Runs frames until that much time has passed on the clock.
    void StepFor(double seconds);
    // Runs frames until `done`, for work on other threads; false after 60 real seconds. The clock stands still unless
    // `secondsPerFrame` is given, so that no time-out depends on the speed of the machine.
    [[nodiscard]] bool StepUntil(const std::function<bool()>& done, double secondsPerFrame = 0);

    LogCapture log;
    TempFolder folder;
    ManualClock clock;
    ApplicationSettings settings;
    std::unique_ptr<Engine> engine;
};

}  // namespace torvane

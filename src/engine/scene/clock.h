// Time, as the engine's clock tells it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/date_time.h"

namespace torvane {

// Where time comes from. Any thread may read it.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed moment. It never goes back.
    virtual double Seconds() const = 0;
    virtual DateTime UtcNow() const = 0;
};

class SystemClock final : public Clock {
public:
    double Seconds() const override;
    DateTime UtcNow() const override;
};

// A clock that moves only when it is told to. Its calendar starts at the real present.
class ManualClock final : public Clock {
public:
    double Seconds() const override { return seconds; }
    DateTime UtcNow() const override { return DateTime::FromUnixMicroseconds(origin).AddSeconds(seconds); }

    void Advance(double by) { seconds = seconds + by; }
    void SetUtcNow(DateTime now) { origin = now.AddSeconds(-seconds).UnixMicroseconds(); }

private:
    std::atomic<double> seconds = 0;
    std::atomic<int64_t> origin = SystemClock().UtcNow().UnixMicroseconds();
};

namespace Time {

// Seconds since the engine started, and the calendar, read anew at each call. Any thread may call.
double RealtimeSinceStartup();
DateTime UtcNow();
inline DateTime LocalNow() { return UtcNow().ToLocalTime(); }

// Game time: seconds since the start, following the time scale. It stands still during a frame. Any thread may call.
double GameTime();
double UnscaledTime();

// The game time that this frame covers; during a fixed step, the length of that step. After a stall a frame covers at
// most MaxDeltaTime before scaling, so that the game goes on where it was.
inline constexpr float MaxDeltaTime = 1.0f / 3;
float DeltaTime();
float UnscaledDeltaTime();
inline constexpr float FixedDeltaTime = 0.02f;

float TimeScale();
// ArgumentOutOfRangeException unless it is from 0 to 100.
void SetTimeScale(float scale);

// The number of frames begun so far.
int64_t FrameCount();

}  // namespace Time
}  // namespace torvane

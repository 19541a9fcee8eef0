/*
 * Reads the system's clocks and turns engine time into frame times. `Advance` fixes the values
 * that the frame getters in `Time` return until the next frame, while `RealtimeSinceStartup` and
 * `UtcNow` ask the clock at each call.
 */
#include "engine/scene/clock.h"

#include <algorithm>
#include <chrono>

#include "base/errors.h"
#include "engine/scene/engine_state.h"

namespace torvane {

double SystemClock::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DateTime SystemClock::UtcNow() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::FromUnixMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void FrameClock::Advance(double now) {
    const double elapsed = now - unscaledTime.exchange(now);
    // The cap comes before the scale: a stall of 0.5 s at scale 2 adds 1/3 * 2, about 0.67 s, of
    // game time, while the unscaled delta stays 0.5.
    const double scaled = std::min<double>(elapsed, Time::MaxDeltaTime) * timeScale;
    unscaledDeltaTime = static_cast<float>(elapsed);
    deltaTime = static_cast<float>(scaled);
    gameTime = gameTime + scaled;
    ++frameCount;
}

namespace Time {

double RealtimeSinceStartup() { return EngineState().clock.Seconds() - EngineState().startedAt; }
DateTime UtcNow() { return EngineState().clock.UtcNow(); }
double GameTime() { return EngineState().time.gameTime; }
double UnscaledTime() { return EngineState().time.unscaledTime; }
float DeltaTime() { return EngineState().time.inFixedStep ? FixedDeltaTime : EngineState().time.deltaTime; }
float UnscaledDeltaTime() { return EngineState().time.unscaledDeltaTime; }
float TimeScale() { return EngineState().time.timeScale; }
int64_t FrameCount() { return EngineState().time.frameCount; }

void SetTimeScale(float scale) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(scale >= 0 && scale <= 100)) throw ArgumentOutOfRangeException("The time scale is a number from 0 to 100");
    EngineState().time.timeScale = scale;
}

}  // namespace Time
}  // namespace torvane

#pragma once

#include <cstdint>

namespace torvane {

// Keeps one of SDL's subsystems (an SDL_INIT_ flag) started. SDL counts the holders.
class SdlSubsystem {
public:
    explicit SdlSubsystem(uint32_t flag);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    // When it did not start, `SDL_GetError` says why.
    bool IsStarted() const { return started; }

private:
    uint32_t flag;
    bool started;
};

}  // namespace torvane

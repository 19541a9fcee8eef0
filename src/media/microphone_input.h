#pragma once

#include <memory>

#include "engine/devices/microphone.h"
#include "engine/scene/component.h"

namespace torvane {

// Listens to the first microphone while it is enabled, for a recording indicator. Main thread only.
class MicrophoneInput final : public Component {
public:
    static constexpr int VOLUME_DATA_LENGTH = 128;

    // 99 times the highest of the last VOLUME_DATA_LENGTH samples; never below 0.
    float volume = 0;

private:
    void OnEnable() override { pendingStart = StartRoutine(StartNextFrame()); }
    void OnDisable() override;
    void Update() override;
    Routine StartNextFrame();

    RoutineHandle pendingStart;
    std::unique_ptr<Recording> recording;
};

}  // namespace torvane

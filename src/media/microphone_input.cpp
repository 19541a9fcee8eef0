/*
 * Measures loudness from a looping recording that starts one frame after the component is enabled
 * and ends when it is disabled.
 */
#include "media/microphone_input.h"

#include <algorithm>

#include "base/log.h"

namespace torvane {

Routine MicrophoneInput::StartNextFrame() {
    co_await NextFrame();
    const std::vector<std::string> devices = Recording::Devices();
    if (devices.empty()) {
        Log::Warning("MicrophoneInput: no microphone device is available.");
        co_return;
    }
    // Only the newest samples are ever read, so a short loop serves.
    recording = Recording::Start({.device = devices.front(), .loop = true, .seconds = 1, .frequency = 44100});
}

void MicrophoneInput::OnDisable() {
    // A start still waiting for its frame would otherwise open the microphone after the disabling.
    pendingStart.Stop();
    recording.reset();
    volume = 0;
}

void MicrophoneInput::Update() {
    if (!recording) return;
    // Starting at 0 ignores negative samples: -0.8 and 0.5 give 49.5.
    float peak = 0;
    for (const float sample : recording->Latest(VOLUME_DATA_LENGTH)) peak = std::max(peak, sample);
    volume = peak * 99;
}

}  // namespace torvane

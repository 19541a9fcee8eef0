#pragma once

#include <string>

#include "media/speech_component.h"

namespace torvane {

class AudioSource;

// Has a text spoken, through an audio source that it adds to its object. Main thread only.
class TtsVoice final : public SpeechComponent {
public:
    // A failure is logged.
    void OnClickSynthesisButton(std::string text);

private:
    void Start() override;
    void Update() override;
    AudioSource& Source();
    Routine Speak(std::string text);

    Ref<AudioSource> source;
    bool startPlaying = false;
};

}  // namespace torvane

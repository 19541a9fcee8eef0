#include "media/tts_voice.h"

#include "base/log.h"
#include "engine/devices/audio.h"
#include "engine/scene/scene_object.h"

namespace torvane {

void TtsVoice::Start() {
    Source();
    SpeechComponent::Start();
}

AudioSource& TtsVoice::Source() {
    if (!source) {
        source = GetSceneObject().AddComponent<AudioSource>();
        source->playOnAwake = false;
    }
    return *source;
}

void TtsVoice::OnClickSynthesisButton(std::string text) {
    Log::Info("合成中...");
    StartRoutine(Speak(std::move(text)));
}

Routine TtsVoice::Speak(std::string text) {
    auto clip = co_await Speech().Synthesize(std::move(text), {});
    Log::Info("合成成功，正在播放");
    Source().SetClip(std::move(clip));
    Source().Play();
    startPlaying = true;
}

void TtsVoice::Update() {
    if (!startPlaying || Source().IsPlaying()) return;
    Log::Info("播放完毕，可以修改文本继续测试");
    startPlaying = false;
    Source().SetClip(nullptr);
}

}  // namespace torvane

#pragma once

#include <memory>
#include <string>

#include "binding/lua_value.h"
#include "engine/devices/microphone.h"
#include "media/speech_component.h"

namespace torvane {

// Records a voice message, has it recognised and saves it in the user's chat folder. Main thread only.
class AsrVoice final : public SpeechComponent {
public:
    static constexpr int MaxSeconds = 10;

    // Gets the recognised text and the clip's path; the text is "" when the service heard nothing or failed. Without
    // it no clip is saved.
    LuaFunctionHandle OnVoiceValueHandler;
    void BaiduVoiceInit(LuaFunctionHandle handler);

    // Starting drops the recording that this or any other voice component was making.
    void OnClickStartButton();
    void OnClickStopButton();
    // So far; 0 while it is not recording.
    size_t RecordedSamples() const { return recording ? recording->Count() : 0; }
    // The microphone is open until the stop, and for no longer than MaxSeconds.
    bool IsListening() const { return recording && recording->IsOpen(); }

    // See "media/voice_clips.h".
    void SavePCMFile(Bytes data, std::string pcmPath, std::string msg, LuaFunctionHandle callback) const;
    std::string SaveFromServerPCM(std::string serverPath);
    void ToPlayPCM(const std::string& path) const;

private:
    void Update() override;
    void OnDestroy() override { recording.reset(); }
    Routine RecognizeAndSave(Bytes pcm);

    std::unique_ptr<Recording> recording;
};

}  // namespace torvane

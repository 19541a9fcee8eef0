/*
 * Turns a microphone recording into text and a saved clip. Starting opens the recording, `Update`
 * lets it close itself once it has ended, and stopping converts the samples to PCM for
 * `RecognizeAndSave`. That routine waits for the speech service and then passes the clip, its path
 * and the first text to `VoiceClips`.
 */
#include "media/asr_voice.h"

#include <utility>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "chat/chat_data_manager.h"
#include "engine/scene/engine.h"
#include "media/voice_clips.h"

namespace torvane {
namespace {

// Shared by all voice components: the one that started last, null before the first start.
struct Listening {
    Ref<AsrVoice> voice;
};

}  // namespace

void AsrVoice::BaiduVoiceInit(LuaFunctionHandle handler) {
    Log::Info("BaiduVoiceInit");
    OnVoiceValueHandler = std::move(handler);
}

void AsrVoice::OnClickStartButton() {
    // If this component was itself the last to start, its own recording is dropped here, before
    // the new one opens.
    if (AsrVoice* last = std::exchange(Slot<Listening>().voice, this).Get()) last->recording.reset();
    Log::Info("Listening...");
    recording = Recording::Start({.seconds = MaxSeconds, .frequency = VoiceClips::Frequency});
    if (!recording) Log::Info("没有声音.....");
}

void AsrVoice::Update() {
    if (recording) recording->CloseIfEnded();
}

void AsrVoice::OnClickStopButton() {
    Log::Info("end record");
    Bytes pcm = recording ? VoiceClips::ToPcm(recording->Samples()) : Bytes();
    recording.reset();
    // A stop without a start, or one with no samples, ends here and the handler is not called.
    if (!pcm.empty()) StartRoutine(RecognizeAndSave(std::move(pcm)));
}

Routine AsrVoice::RecognizeAndSave(Bytes pcm) {
    std::vector<std::string> texts;
    try {
        texts = co_await Speech().Recognize(pcm);
    } catch (const std::exception& error) {
        // The player's words are kept all the same, as a clip that nobody has read.
        Log::Error("Speech recognition failed: " + torvane::Describe(error));
    }
    Log::Info("Recognize");
    // Read only after the wait, so a handler that was set during recognition still counts.
    if (!OnVoiceValueHandler) co_return;
    Log::Info("OnVoiceValueHandler");

    const ChatDataManager& chat = ChatDataManager::Instence();
    Files::CreateFolder(chat.ToGetFilesPath());
    SavePCMFile(std::move(pcm), chat.ToGetFilesPath() + "pcm" + chat.NowUniversalTime() + ".pcm",
                texts.empty() ? "" : texts.front(), OnVoiceValueHandler);
}

void AsrVoice::SavePCMFile(Bytes data, std::string pcmPath, std::string msg, LuaFunctionHandle callback) const {
    VoiceClips::Save(std::move(data), std::move(pcmPath), std::move(msg), std::move(callback));
}

std::string AsrVoice::SaveFromServerPCM(std::string serverPath) {
    return VoiceClips::FetchAndPlay(*this, std::move(serverPath));
}

void AsrVoice::ToPlayPCM(const std::string& path) const { VoiceClips::Play(path); }

}  // namespace torvane

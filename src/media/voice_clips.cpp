#include "media/voice_clips.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "binding/marshal.h"
#include "chat/chat_data_manager.h"
#include "core/loom.h"
#include "engine/native/java.h"
#include "engine/scene/engine.h"
#include "engine/web/web_request.h"
#include "platform/android_layer.h"
#include "platform/android_manager.h"
#include "platform/ios_manager.h"

namespace torvane {
namespace {

constexpr double DownloadSeconds = 60;

// Runs on a worker.
struct SavePCMThreadClass {
    void operator()() {
        if (!Log::Guard([this] { Files::Replace(pcmPath, data); })) return;
        Loom::QueueOnMainThread([callback = std::move(callback), msg = msg, path = pcmPath] { callback(msg, path); });
    }

    std::string pcmPath;
    Bytes data;
    std::string msg;
    LuaFunctionHandle callback;
};

// The cache files that are being fetched.
struct Fetches {
    std::set<std::string> paths;
};

Routine Fetch(std::string serverPath, std::string path) {
    Slot<Fetches>().paths.insert(path);
    const ScopeExit over([&] { Slot<Fetches>().paths.erase(path); });

    auto request = WebRequest::Get(std::move(serverPath));
    request.SetTimeout(DownloadSeconds);
    co_await request.Send();
    if (!request.Succeeded() || request.Data().empty()) {
        Log::Warning("A voice clip was not fetched: " + (request.Succeeded() ? "it is empty" : request.Error()));
        co_return;
    }
    Files::CreateFolder(Files::FolderOf(path));
    Files::Replace(path, request.Data());
}

Routine PlayWhenCached(std::string serverPath, std::string path) {
    // The caller has the path before anything is played.
    co_await NextFrame();
    co_await WaitUntil([&] { return !Slot<Fetches>().paths.contains(path); });
    if (!Files::Exists(path)) co_await Fetch(std::move(serverPath), path);
    if (Files::Exists(path)) VoiceClips::Play(path);
}

}  // namespace

Bytes VoiceClips::ToPcm(std::span<const float> samples) {
    Bytes pcm;
    pcm.reserve(samples.size() * 2);
    for (const float sample : samples) {
        const auto level = static_cast<int16_t>(std::isnan(sample) ? 0 : std::clamp(sample, -1.0f, 1.0f) * 32767);
        pcm.push_back(static_cast<uint8_t>(level));
        pcm.push_back(static_cast<uint8_t>(level >> 8));
    }
    return pcm;
}

void VoiceClips::Save(Bytes data, std::string pcmPath, std::string msg, LuaFunctionHandle callback) {
    Loom::Initialize();
    Loom::RunAsync(SavePCMThreadClass{std::move(pcmPath), std::move(data), std::move(msg), std::move(callback)});
}

std::string VoiceClips::FetchAndPlay(Component& host, std::string serverPath) {
    std::string path = ChatDataManager::Instence().ToGetLocalPcmPath(serverPath);
    host.StartRoutine(PlayWhenCached(std::move(serverPath), path));
    return path;
}

void VoiceClips::Play(const std::string& path) {
    if (AndroidLayer::IsPresent()) Java::Class(AndroidLayer::PloxaCall).Call("PcmPlayer", path);
    if (Application::Platform() == RuntimePlatform::IPhone) IOSManager::ToPcmPlayer(path);
}

void VoiceClips::Stop() {
    if (AndroidLayer::IsPresent()) Java::Class(AndroidLayer::PloxaCall).Call("StopPcmPlayer");
    if (Application::Platform() == RuntimePlatform::IPhone) IOSManager::ToStopPCM();
}

std::string AndroidManager::SaveFromServerPCM(std::string serverPath) {
    return VoiceClips::FetchAndPlay(*this, std::move(serverPath));
}
void AndroidManager::ToPlayPCM(const std::string& path) const { VoiceClips::Play(path); }
void AndroidManager::ToStopPCM() const { VoiceClips::Stop(); }

}  // namespace torvane

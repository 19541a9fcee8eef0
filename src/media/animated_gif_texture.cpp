/*
 * Loads an animated GIF from a text asset or a URL and plays it on a renderer's material, a raw
 * image or both. SetGifFromUrlCoroutine gets an Animation from FromAsset or FromUrl, which both
 * rely on Decode, and Finish stores it and may start GifLoop. GifLoop runs only from READY; Pause
 * and Resume switch between PLAYING and PAUSE, and Stop or a finished load leads back to READY.
 * `lastLoad` numbers the loads, so that only the newest one takes effect.
 */
#include "media/animated_gif_texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <list>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "engine/codecs/gif.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"

namespace torvane {
namespace {

// Indexed by the numeric value of STATE, so the order must be that of the enum.
constexpr const char* StateNames[] = {"NONE", "LOADING", "READY", "PLAYING", "PAUSE"};
constexpr double DownloadSeconds = 60;
constexpr float TurnDegreesPerSecond = 30;

// The files fetched in this run. Their URLs may come from other players, so what they hold is bounded; the file used
// least recently goes first.
class GifFiles {
public:
    std::shared_ptr<const Bytes> Find(const std::string& path) {
        const auto found = std::ranges::find(entries, path, &Entry::first);
        if (found == entries.end()) return nullptr;
        // Relinks the node without copying it, so `found` is still valid on the next line. The
        // caller gets a share of the bytes, which outlives the entry if that is dropped later.
        entries.splice(entries.begin(), entries, found);
        return found->second;
    }

    void Add(const std::string& path, Bytes file) {
        // A file above the whole limit would push out every other one and then itself. The Find
        // also marks a file already held as the one used last.
        if (file.size() > AnimatedGifTexture::MaxCachedFileBytes || Find(path)) return;
        // The size is read before the next line moves the bytes out of `file`.
        heldBytes += file.size();
        entries.emplace_front(path, std::make_shared<const Bytes>(std::move(file)));
        // The new file is at the front and fits by itself, so the loop ends before reaching it. If
        // the limit were 10, with an older file of 6 and a newer one of 3, adding 4 would make 13,
        // and dropping the 6 would leave 7.
        while (heldBytes > AnimatedGifTexture::MaxCachedFileBytes) {
            heldBytes -= entries.back().second->size();
            entries.pop_back();
        }
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<const Bytes>>;
    std::list<Entry> entries;  // the one used last first
    size_t heldBytes = 0;
};

std::string LoadPath(const std::string& url) {
    if (url.starts_with("http")) return url;
    // A sticker's name may come from another player.
    const auto file = Files::Inside(Application::StreamingAssetsPath(), url);
    if (!file) throw IOException("The file lies outside the packaged content");
    return "file://" + *file;
}

std::string TextOf(const Component* component, std::string_view kind) {
    return component ? fmt::format("{} ({})", component->Name(), kind) : "";
}

}  // namespace

void AnimatedGifTexture::Start() {
    if (!targetRenderer) targetRenderer = GetComponent<Renderer>();
    if (!rawImage) {
        rawImage = GetComponent<RawImage>();
        if (rawImage) Log::Info("rawImage赋值成功" + TextOf(rawImage.Get(), "RawImage"));
    }
    if (loadOnStart && !loadOnStartUrl.empty()) StartRoutine(SetGifFromUrlCoroutine(loadOnStartUrl, true));
    // Start and StartGif share `init`, and whichever comes first begins the load of `_url`, so a
    // URL given before Start is not loaded twice.
    if (std::exchange(init, true)) StartRoutine(SetGifFromUrlCoroutine(_url, true));
}

void AnimatedGifTexture::StartGif(std::string url) {
    _url = std::move(url);
    if (std::exchange(init, true)) StartRoutine(SetGifFromUrlCoroutine(_url, true));
}

Routine AnimatedGifTexture::SetGifFromUrlCoroutine(std::string url, bool autoPlay) {
    // Comes before the load is numbered, so a call without any source does not supersede a load
    // that is under way.
    if (!IsAlive(gifTextAsset) && url.empty()) {
        Log::Error("URL is nothing.");
        co_return;
    }
    // If load 1 is still running when load 2 begins, `lastLoad` is 2, and load 1 later drops its
    // result.
    const int load = ++lastLoad;
    // True only for a load from a URL, during which Update may turn the object. An older load that
    // ends leaves the flag alone, since it now belongs to the newer one.
    loading = !IsAlive(gifTextAsset);
    // However the load ends: also when it fails or is stopped.
    const ScopeExit over([&] { loading = loading && load != lastLoad; });

    Animation loaded;
    try {
        Task<Animation> source = loading ? FromUrl(std::move(url)) : FromAsset(gifTextAsset);
        loaded = co_await source;
    } catch (const Exception& error) {
        Log::Error(std::string("File load error.\n") + error.what());
        // `gif` and `state` are untouched, so an animation that was already playing goes on.
        co_return;
    }
    if (load == lastLoad) Finish(std::move(loaded), autoPlay);
}

Task<AnimatedGifTexture::Animation> AnimatedGifTexture::FromAsset(std::shared_ptr<TextAsset> asset) {
    if (!gif.gifTexList.empty() && rawImage) rawImage->SetTexture(gif.gifTexList.front().texture);
    // The same asset is already decoded, so its frames are used again.
    if (gif.asset.Get() == asset.get()) co_return gif;
    // A copy, since the asset may be unloaded between two frames.
    const Bytes file = asset->GetBytes();
    Animation decoded = co_await Decode(file, true);
    decoded.asset = asset.get();
    co_return decoded;
}

Task<AnimatedGifTexture::Animation> AnimatedGifTexture::FromUrl(std::string url) {
    const std::string path = LoadPath(url);
    auto& cache = Slot<GifFiles>();
    // `cached` keeps the bytes alive during the decoding, even if the cache drops the file
    // meanwhile.
    if (const auto cached = cache.Find(path)) co_return co_await Decode(*cached, false);

    auto request = WebRequest::Get(path);
    // LoadPath returns a web URL unchanged, so a different path means a packaged file, and only
    // that request may read local files.
    if (path != url) request.AllowLocalFile();
    request.SetTimeout(DownloadSeconds);
    co_await request.Send();
    if (!request.Succeeded()) throw IOException(request.Error());

    // Decoding comes first for two reasons: a file that fails to decode throws and is never
    // cached, and TakeData may only take the bytes once the reader is done with them.
    Animation decoded = co_await Decode(request.Data(), useCoroutineGetTexture);
    cache.Add(path, request.TakeData());
    co_return decoded;
}

// `file` is only a view, and the task may pause between pictures, so the caller must keep the
// bytes alive until it ends.
Task<AnimatedGifTexture::Animation> AnimatedGifTexture::Decode(ByteView file, bool frameStepped) {
    GifReader reader(file);
    Animation decoded{{}, reader.LoopCount(), reader.Width(), reader.Height()};
    while (auto frame = reader.Next()) {
        auto texture = std::make_shared<Texture2D>(std::move(frame->picture));
        texture->filterMode = filterMode;
        texture->wrapMode = wrapMode;
        decoded.gifTexList.push_back({std::move(texture), frame->delay});
        // Spreads the work out: 30 pictures take 30 game frames instead of holding up a single
        // one.
        if (frameStepped) co_await NextFrame();
    }
    DebugLog(fmt::format("GIF decoded: {} frames of {} by {} pixels", decoded.gifTexList.size(), decoded.width,
                         decoded.height));
    co_return decoded;
}

void AnimatedGifTexture::Finish(Animation loaded, bool autoPlay) {
    // Must come before `gif` is replaced, because a running GifLoop holds references into the old
    // frame list. It also sets READY, without which the new loop would refuse to start.
    BecomeReady();
    gif = std::move(loaded);
    if (RectTransform* rect = GetTransform().AsRect()) rect->SetSize({gif.width, gif.height});
    // Undoes the turn that Update gave the object during the load.
    if (rotateOnLoading) GetTransform().SetLocalEulerAngles({});
    if (autoPlay) frameLoop = StartRoutine(GifLoop());
}

void AnimatedGifTexture::BecomeReady() {
    frameLoop.Stop();
    // Only `Resume` would end the hold otherwise, and that is refused from now on.
    if (state == STATE::PAUSE) pauseAnimation = false;
    state = STATE::READY;
}

Routine AnimatedGifTexture::GifLoop() {
    if (state != STATE::READY) {
        Log::Warning("State is not READY.");
        co_return;
    }
    if ((!rawImage && !targetRenderer) || gif.gifTexList.empty()) {
        Log::Error(fmt::format(
            "TargetRenderer or GIF texture is nothing.    rawImage:{}    targetRenderer:{}     gifTexList:{}",
            TextOf(rawImage.Get(), "RawImage"), TextOf(targetRenderer.Get(), "Renderer"), gif.gifTexList.size()));
        co_return;
    }
    state = STATE::PLAYING;
    for (int loops = 0;;) {
        const int64_t began = Time::FrameCount();
        for (const Frame& frame : gif.gifTexList) {
            Show(frame);
            if (frame.delay > 0) co_await WaitForSeconds(frame.delay);
            // Checked after each picture's delay, so a pause leaves the current picture on view
            // and resuming goes on with the next.
            co_await WaitUntil([this] { return !pauseAnimation; });
        }
        // A count of 0 repeats without end. With a count of 3, `loops` reaches 3 after the third
        // pass and the routine ends, with the last picture still shown.
        if (gif.loopCount > 0 && ++loops == gif.loopCount) co_return;
        // Without any delay, the passes would never give the frame back.
        if (Time::FrameCount() == began) co_await NextFrame();
    }
}

void AnimatedGifTexture::Show(const Frame& frame) const {
    if (targetRenderer && IsAlive(targetRenderer->GetMaterial())) {
        targetRenderer->GetMaterial()->SetMainTexture(frame.texture);
    }
    if (rawImage) rawImage->SetTexture(frame.texture);
}

void AnimatedGifTexture::Play() {
    if (state != STATE::READY) {
        return Log::Warning(std::string("State is not READY. state is : ") + StateNames[static_cast<int>(state)]);
    }
    // Stops every routine of this component, a load under way included, and not just the frame
    // loop.
    StopAllRoutines();
    frameLoop = StartRoutine(GifLoop());
}

void AnimatedGifTexture::Stop() {
    if (state != STATE::PLAYING && state != STATE::PAUSE) return DebugLog("State is not PLAYING and PAUSE.");
    StopAllRoutines();
    BecomeReady();
}

void AnimatedGifTexture::Pause() {
    if (state != STATE::PLAYING) return DebugLog("State is not PLAYING.");
    // The loop is not stopped but held at its next wait, so it keeps its place in the animation.
    pauseAnimation = true;
    state = STATE::PAUSE;
}

void AnimatedGifTexture::Resume() {
    if (state != STATE::PAUSE) return DebugLog("State is not PAUSE.");
    pauseAnimation = false;
    state = STATE::PLAYING;
}

void AnimatedGifTexture::Update() {
    if (!rotateOnLoading || !loading) return;
    // Scaled by the frame's duration, so the speed does not depend on the frame rate: 0.02 seconds
    // give 0.6 degrees.
    const Quaternion turn = FromEuler({0, 0, TurnDegreesPerSecond * Time::DeltaTime()});
    GetTransform().SetLocalRotation(GetTransform().LocalRotation() * turn);
}

void AnimatedGifTexture::OnEnable() {
    // Does nothing until a load has brought frames. When the object is enabled again later, play
    // restarts from the first picture.
    if (loadOnStart && !gif.gifTexList.empty()) Play();
}

void AnimatedGifTexture::OnDisable() {
    // Leaves a playing or paused animation READY, the state that Play requires when OnEnable calls
    // it.
    if (state != STATE::READY) Stop();
}

void AnimatedGifTexture::DebugLog(std::string_view text) const {
    if (outputDebugLog) Log::Info(text);
}

void AnimatedGifTexture::Describe(Fields& fields) {
    fields("targetRenderer", targetRenderer);
    fields("rawImage", rawImage);
    fields("gifTextAsset", gifTextAsset);
    fields("filterMode", filterMode, {"Point", "Bilinear"});
    fields("wrapMode", wrapMode, {"Repeat", "Clamp"});
    fields("pauseAnimation", pauseAnimation);
    fields("loadOnStart", loadOnStart);
    fields("loadOnStartUrl", loadOnStartUrl);
    fields("useCoroutineGetTexture", useCoroutineGetTexture);
    fields("rotateOnLoading", rotateOnLoading);
    fields("outputDebugLog", outputDebugLog);
}

}  // namespace torvane

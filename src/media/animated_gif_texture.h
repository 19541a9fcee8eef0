#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/asset_store.h"
#include "engine/canvas/image.h"
#include "engine/render/renderer.h"

namespace torvane {

// Shows an animated GIF on a raw image, a renderer or both. Main thread only.
//
// A URL that begins with "http" is fetched; any other names a file in the packaged content. A file that could be
// decoded is kept, as long as the files kept hold at most MaxCachedFileBytes in all. A load that fails is logged and
// changes nothing; of two that overlap, the later one counts.
class AnimatedGifTexture final : public Component {
public:
    enum class STATE { NONE, LOADING, READY, PLAYING, PAUSE };
    static constexpr size_t MaxCachedFileBytes = 32 << 20;

    // Both default to the object's own.
    Ref<Renderer> targetRenderer;
    Ref<RawImage> rawImage;
    // Shown in place of any URL.
    std::shared_ptr<TextAsset> gifTextAsset;
    FilterMode filterMode = FilterMode::Point;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    bool pauseAnimation = false;
    bool loadOnStart = false;
    std::string loadOnStartUrl;
    bool useCoroutineGetTexture = false;  // decode a fetched file one picture a frame
    bool rotateOnLoading = false;
    bool outputDebugLog = false;

    // PLAYING also after the last of a finite number of loops. LOADING is never entered.
    STATE State() const { return state; }
    bool IsLoading() const { return loading; }
    // 0 for ever.
    int LoopCount() const { return gif.loopCount; }
    int Width() const { return gif.width; }
    int Height() const { return gif.height; }

    // Loads and plays: at once, or when the component starts.
    void StartGif(std::string url);
    Routine SetGifFromUrlCoroutine(std::string url, bool autoPlay);

    // Each is refused in a state that it does not fit. `Play` and `Stop` also end a load.
    void Play();
    void Stop();
    void Pause();
    void Resume();

    void Describe(Fields& fields) override;

private:
    struct Frame {
        std::shared_ptr<Texture2D> texture;
        float delay = 0;
    };
    struct Animation {
        std::vector<Frame> gifTexList;
        int loopCount = 0;
        int width = 0;
        int height = 0;
        Ref<TextAsset> asset;  // what it was decoded from, if that was one
    };

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    Task<Animation> FromAsset(std::shared_ptr<TextAsset> asset);
    Task<Animation> FromUrl(std::string url);
    Task<Animation> Decode(ByteView file, bool frameStepped);
    void Finish(Animation loaded, bool autoPlay);
    void BecomeReady();
    Routine GifLoop();
    void Show(const Frame& frame) const;
    void DebugLog(std::string_view text) const;

    STATE state = STATE::NONE;
    Animation gif;
    RoutineHandle frameLoop;
    int lastLoad = 0;
    bool loading = false;
    bool init = false;
    std::string _url;
};

}  // namespace torvane

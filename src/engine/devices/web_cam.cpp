/*
 * Links camera textures to the installed camera system. Each texture registers with a shared
 * `Feed` when constructed; the feed refreshes them in the `NativeMessages` phase and closes their
 * cameras in the `Stop` phase. `Play` uses whichever system is installed at that moment.
 */
#include "engine/devices/web_cam.h"

#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct InstalledCameras {
    // Starts with the base class, so `Current` has an object to refer to before anything is
    // installed.
    std::shared_ptr<CameraSystem> system = std::make_shared<CameraSystem>();
};

}  // namespace

CameraSystem& CameraSystem::Current() { return *Slot<InstalledCameras>().system; }
void CameraSystem::Install(std::shared_ptr<CameraSystem> system) {
    Slot<InstalledCameras>().system = std::move(system);
}

// Brings every camera texture its frames, and closes the cameras when the engine stops.
struct WebCamTexture::Feed {
    Feed() {
        Engine::Current().On(Phase::NativeMessages, [this] { ForEach(&WebCamTexture::Refresh); });
        Engine::Current().On(Phase::Stop, [this] { ForEach(&WebCamTexture::Stop); });
    }

    void ForEach(void (WebCamTexture::*action)()) {
        std::erase_if(textures, [](const Ref<WebCamTexture>& texture) { return !texture; });
        for (const Ref<WebCamTexture>& texture : textures) (*texture.*action)();
    }

    std::vector<Ref<WebCamTexture>> textures;
};

WebCamTexture::WebCamTexture(WebCamRequest request)
    : Texture2D(Picture(UnstartedSide, UnstartedSide, {0, 0, 0, 255})), request(std::move(request)) {
    Slot<Feed>().textures.emplace_back(this);
}

void WebCamTexture::Play() {
    // A stream that is still open is kept, so after a pause this only resumes; after `Stop` it
    // opens the camera anew.
    if (!stream && !IsDestroyed()) stream = CameraSystem::Current().Open(request);
    paused = false;
}

void WebCamTexture::Refresh() {
    // `IsPlaying` also guards against a null stream.
    if (auto frame = IsPlaying() ? stream->TakeFrame() : std::nullopt) {
        SetPicture(std::move(*frame));
        hasFrame = true;
    }
}

void WebCamTexture::OnDestroy() {
    Stop();
    SetPicture({});
    hasFrame = false;
}

}  // namespace torvane

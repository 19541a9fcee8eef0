#include "media/screen_cap.h"

#include <utility>

#include "base/files.h"
#include "base/log.h"
#include "binding/marshal.h"
#include "core/util_files.h"
#include "engine/scene/scene_object.h"

namespace torvane {

void ScreenCap::Init(float, float, float width, float height, const std::string& fileName,
                     LuaFunctionHandle luaHandler) {
    const auto isSide = [](float side) { return side >= 1 && side <= Picture::MaxSide; };
    if (!isSide(width) || !isSide(height) || width * height > Picture::MaxPixels) {
        throw ArgumentOutOfRangeException("A capture cannot have that size");
    }
    const std::string name = fileName + ".png";
    if (!Files::Inside(Util::DataPath(), name)) throw ArgumentException("A capture must lie in the data folder");
    if (!camera) {
        camera = GetComponent<Camera>();
        if (!camera) throw InvalidOperationException("'" + Name() + "' has no camera to capture from");
        camera->onPostRender += [self = Ref<ScreenCap>(this)] {
            if (self) Log::Guard([&] { self->OnPostRender(); });
        };
    }
    pending = Capture{{width, height}, Util::DataPath() + name, std::move(luaHandler)};
}

void ScreenCap::OnPostRender() {
    if (!pending || pending->isScreenShot || !IsActiveAndEnabled()) return;
    // Taken out, so that a capture that fails is over.
    Capture capture = *std::exchange(pending, std::nullopt);
    const Vector2 corner = Vector2(Screen::Width() / 2, Screen::Height() / 2) - capture.size * 0.5f;
    const auto shot = std::make_shared<Texture2D>(capture.size.x, capture.size.y, TextureFormat::RGB24);
    shot->ReadPixels({corner.x, corner.y, capture.size.x, capture.size.y});
    Log::Info("path:" + capture.path);
    Files::Replace(capture.path, shot->EncodeToPNG(), Files::Durability::Cached);
    capture.isScreenShot = true;
    pending = std::move(capture);
}

void ScreenCap::Update() {
    if (!pending || !pending->isScreenShot) return;
    const Capture capture = *std::exchange(pending, std::nullopt);
    if (!capture.luaHandler) return;
    Log::Info("1path:" + capture.path);
    capture.luaHandler(capture.path);
}

}  // namespace torvane

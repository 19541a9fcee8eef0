#include <algorithm>
#include <limits>
#include <thread>

#include "bench.h"
#include "engine/codecs/qr.h"
#include "engine/devices/simulated_cameras.h"
#include "engine/scene/scene_object.h"
#include "media/qr_scanner.h"

namespace torvane::bench {
namespace {

// A grainy picture of 1280 by 720 without a code, which is what a scan sees until its last frame.
Picture Grain() {
    Picture view(1280, 720);
    uint32_t noise = 1;
    for (int y = 0; y < view.Height(); ++y) {
        for (int x = 0; x < view.Width(); ++x) {
            noise = noise * 1664525 + 1013904223;
            const auto level = static_cast<uint8_t>(40 + (x / 90 + y / 70) % 3 * 70 + (noise >> 29));
            view.At(x, y) = {level, level, level, 255};
        }
    }
    return view;
}

TORVANE_BENCH(Scanning) {
    BenchEngine engine(RuntimePlatform::Android);
    const auto cameras = SimulatedCameras::Install();
    SceneObject& object = SceneObject::Create();
    auto& decoder = object.AddComponent<QRCodeDecodeController>();
    decoder.cameraDeviceController = object.AddComponent<CameraDeviceController>();

    const Picture view = Grain();
    GreyPicture grey;
    grey.TakeBlueOf(view);
    double frame = std::numeric_limits<double>::max(), decode = frame;
    for (int started = 0; started < 30;) {
        // A new picture in every frame, so that taking it from the camera is counted too.
        cameras->lenses[0].picture = std::make_shared<Picture>(view);
        const double seconds = SecondsOf([&] { engine.Frame(); });
        if (!decoder.IsDecodeInProgress()) continue;
        ++started;
        frame = std::min(frame, seconds);
        decode = std::min(decode, SecondsOf([&] { ScanCameraFrame(grey); }));
        // With the camera paused no further decode starts, so the next one is seen from its beginning.
        const auto& camera = decoder.cameraDeviceController->GetWebCamTexture();
        camera->Pause();
        for (; decoder.IsDecodeInProgress(); std::this_thread::yield()) engine.Frame();
        camera->Resume();
    }
    Report("A frame that starts a decode, against the decode", frame * 1e3, decode * 1e3, "ms", AtMost(0.25));
}

}  // namespace
}  // namespace torvane::bench

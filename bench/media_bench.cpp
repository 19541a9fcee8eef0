#include <algorithm>
#include <limits>
#include <stdexcept>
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

// Paper under uneven light with the grain of a sensor, as a photograph of a desk is.
Picture Paper(int width, int height) {
    Picture paper(width, height);
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525 + 1013904223;
            const auto level = static_cast<uint8_t>(150 + 60 * (x + y) / (width + height) + (noise >> 28));
            paper.At(x, y) = {level, level, level, 255};
        }
    }
    return paper;
}

TORVANE_BENCH(QrSearch) {
    const Picture blank = Paper(4000, 3000);
    Picture code = blank;
    const Picture modules = DrawQrCode("https://torvane.example/room/7?seat=3", 1000, 1000, {.margin = 2});
    for (int y = 0; y < modules.Height(); ++y) {
        for (int x = 0; x < modules.Width(); ++x) {
            if (modules.At(x, y).r < 128) code.At(1500 + x, 1000 + y) = {40, 40, 40, 255};
        }
    }
    if (!ReadQrCode(code) || ReadQrCode(blank)) throw std::logic_error("The pictures are not what they should be");
    Compare(
        "Searching a 4000x3000 photo without a code, against reading one with an upright code",
        [&] { (void)ReadQrCode(blank); }, [&] { (void)ReadQrCode(code); }, AtMost(3));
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

/*
 * Plays the part of a phone's cameras with still pictures. `Open` finds a lens by its device name
 * and gives it a picture on first use, read from the simulated phone's folder or drawn and saved
 * there. The stream then hands that picture out as a frame, once for each time it is replaced.
 * Access is answered by the frame counter, with no dialog.
 */
#include "engine/devices/simulated_cameras.h"

#include <cmath>

#include "base/files.h"
#include "base/log.h"
#include "engine/codecs/qr.h"
#include "engine/native/simulated/handset.h"
#include "engine/native/simulated/simulated_phone.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

constexpr int ViewWidth = 1280, ViewHeight = 720;

std::string InPhoneFolder(std::string_view name) {
    return Files::Combine(Files::Combine(Application::PersistentDataPath(), SimulatedPhoneFolder), name);
}

// A card with a QR code, lying on a green table.
Picture DrawBackView() {
    constexpr int Side = 420;
    Picture view(ViewWidth, ViewHeight, {24, 96, 64, 255});
    // Centres the code: its corner is at (430, 150).
    view.Paste(DrawQrCode(Handset::QrContent, Side, Side), (ViewWidth - Side) / 2, (ViewHeight - Side) / 2);
    return view;
}

// A head and shoulders before a pale wall.
Picture DrawFrontView() {
    Picture view(ViewWidth, ViewHeight, {206, 220, 234, 255});
    for (int y = 0; y < ViewHeight; ++y) {
        for (int x = 0; x < ViewWidth; ++x) {
            const auto within = [&](int middleY, int radius) {
                return std::hypot(x - ViewWidth / 2, y - middleY) < radius;
            };
            // The first circle is the head. The second is centred outside the picture, at y = -40,
            // so only its cap shows, up to y = 269 in the middle column.
            if (within(440, 150) || within(-40, 310)) view.At(x, y) = {70, 92, 128, 255};
        }
    }
    return view;
}

// A file that exists wins over the drawing, so a PNG saved under the device's name is what that
// camera shows. A drawn view is saved, and later calls read it back.
Picture ViewOf(const WebCamDevice& device) {
    const std::string path = InPhoneFolder(device.name + ".png");
    if (Files::Exists(path)) return DecodePicture(Files::Read(path));
    Picture view = device.isFrontFacing ? DrawFrontView() : DrawBackView();
    Files::CreateFolder(Files::FolderOf(path));
    Files::Replace(path, EncodePng(view, PngChannels::Rgb), Files::Durability::Cached);
    return view;
}

}  // namespace

// Looks its lens up by index at each call, so a new picture or angle takes effect while the camera
// is open. The lenses must therefore keep their order and number as long as a stream lives.
class SimulatedCameras::Stream final : public CameraStream {
public:
    Stream(std::shared_ptr<const SimulatedCameras> cameras, size_t index) : cameras(std::move(cameras)), index(index) {}

    std::optional<Picture> TakeFrame() override {
        const auto& picture = cameras->lenses.at(index).picture;
        // Compares pointers, not pixels: a picture changed in place gives no new frame. Holding
        // `shown` also keeps its address from being reused by a later picture.
        if (!picture || picture == shown) return std::nullopt;
        shown = picture;
        return *shown;
    }
    int RotationAngle() const override { return cameras->lenses.at(index).rotationAngle; }

private:
    std::shared_ptr<const SimulatedCameras> cameras;
    size_t index;
    std::shared_ptr<const Picture> shown;
};

std::shared_ptr<SimulatedCameras> SimulatedCameras::Install() {
    const auto cameras = std::make_shared<SimulatedCameras>();
    cameras->lenses = {{{"back-camera", false}}, {{"front-camera", true}}};
    CameraSystem::Install(cameras);
    return cameras;
}

CameraAccess SimulatedCameras::Access() const {
    // A request made in frame 7 is `Asking` throughout frame 7 and is answered from frame 8 on.
    // Before any request the optional is empty, equals no frame number, and the answer is
    // `Denied`.
    if (askedInFrame == Time::FrameCount()) return CameraAccess::Asking;
    return askedInFrame && userAgrees ? CameraAccess::Granted : CameraAccess::Denied;
}

void SimulatedCameras::RequestAccess() { askedInFrame = Time::FrameCount(); }

std::vector<WebCamDevice> SimulatedCameras::Devices() const {
    std::vector<WebCamDevice> devices;
    for (const Lens& lens : lenses) devices.push_back(lens.device);
    return devices;
}

std::unique_ptr<CameraStream> SimulatedCameras::Open(const WebCamRequest& request) {
    if (!userAgrees) return nullptr;
    for (size_t index = 0; index < lenses.size(); ++index) {
        Lens& lens = lenses[index];
        if (lens.device.name != request.deviceName) continue;
        // The picture stays with the lens, so opening again does not load it again. If loading
        // does not finish, the pointer stays null and so does the result.
        if (!lens.picture) Log::Guard([&] { lens.picture = std::make_shared<Picture>(ViewOf(lens.device)); });
        // `shared_from_this` needs the cameras to be owned by a `shared_ptr`, as `Install`
        // arranges. The stream shares that ownership, so they outlive it.
        return lens.picture ? std::make_unique<Stream>(shared_from_this(), index) : nullptr;
    }
    return nullptr;
}

std::string SimulatedCameras::PhotoFolder() const { return InPhoneFolder("DCIM/ARphoto"); }

}  // namespace torvane

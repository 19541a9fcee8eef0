// Cameras that look at pictures, for the simulated phone and for tests. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/devices/web_cam.h"

namespace torvane {

class SimulatedCameras final : public CameraSystem, public std::enable_shared_from_this<SimulatedCameras> {
public:
    struct Lens {
        WebCamDevice device;
        // Its frames, whatever size is asked for; another picture may take its place at any time. Without one, it looks
        // at "<name>.png" in the simulated phone's folder, which is drawn if it is missing.
        std::shared_ptr<const Picture> picture;
        int rotationAngle = 0;
    };

    // Installs a back and a front camera in the running engine.
    static std::shared_ptr<SimulatedCameras> Install();

    std::vector<Lens> lenses;
    // What the user answers, in the next frame. Once that is no, the cameras do not open.
    bool userAgrees = true;

    CameraAccess Access() const override;
    void RequestAccess() override;
    std::vector<WebCamDevice> Devices() const override;
    std::unique_ptr<CameraStream> Open(const WebCamRequest& request) override;
    // In the simulated phone's folder.
    std::string PhotoFolder() const override;

private:
    class Stream;

    std::optional<int64_t> askedInFrame;
};

}  // namespace torvane

// The device's cameras. A phone build installs a `CameraSystem`; without one there is no camera. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace torvane {

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

// What is asked of a camera, which gives the nearest that it can.
struct WebCamRequest {
    std::string deviceName;
    int width = 0;
    int height = 0;
    int framesPerSecond = 30;
};

// A camera that is open. Destroying the stream closes it.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    // The newest frame, if one has come since the last call.
    virtual std::optional<Picture> TakeFrame() = 0;
    // How many degrees clockwise a frame must be turned to stand upright.
    virtual int RotationAngle() const = 0;
};

enum class CameraAccess { Denied, Asking, Granted };

// As it comes, this is a desktop's: it needs no leave and has no camera.
class CameraSystem {
public:
    static CameraSystem& Current();
    static void Install(std::shared_ptr<CameraSystem> system);

    virtual ~CameraSystem() = default;

    virtual CameraAccess Access() const { return CameraAccess::Granted; }
    // Asks the user and returns at once. `Access` is `Asking` until the answer.
    virtual void RequestAccess() {}
    virtual std::vector<WebCamDevice> Devices() const { return {}; }
    // Null when there is no such camera, or it may not be used.
    virtual std::unique_ptr<CameraStream> Open(const WebCamRequest&) { return nullptr; }
    // Where an Android phone's gallery finds the app's photos.
    virtual std::string PhotoFolder() const { return "/sdcard/DCIM/ARphoto"; }
};

// Shows what a camera sees. It takes the newest frame as each of the engine's frames begins.
class WebCamTexture final : public Texture2D {
public:
    // Its width and height until the first frame has come.
    static constexpr int UnstartedSide = 16;

    explicit WebCamTexture(WebCamRequest request);

    // Opens the camera or resumes it. It is not playing afterwards when the camera cannot be opened.
    void Play();
    // Both keep the last frame; `Stop` closes the camera.
    void Pause() { paused = true; }
    void Stop() { stream.reset(); }
    // Ends a pause without opening a camera that was closed meanwhile.
    void Resume() { paused = false; }
    bool IsPlaying() const { return stream && !paused; }
    bool HasFrame() const { return hasFrame; }
    int VideoRotationAngle() const { return stream ? stream->RotationAngle() : 0; }

private:
    struct Feed;

    void OnDestroy() override;
    void Refresh();

    WebCamRequest request;
    std::unique_ptr<CameraStream> stream;
    bool paused = false;
    bool hasFrame = false;
};

}  // namespace torvane

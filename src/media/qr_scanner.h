// Scanning codes with the camera. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "base/action.h"
#include "binding/lua_value.h"
#include "media/camera_controllers.h"

namespace torvane {

// Hands the camera's frames to a worker, one at a time, until a code is read.
class QRCodeDecodeController final : public Component {
public:
    static constexpr double DecodeIntervalSeconds = 0.2;

    QRCodeDecodeController();

    Ref<CameraDeviceController> cameraDeviceController;
    // Raised once for a code, with its text. The next one is read after `Reset`.
    Action<std::string> qrScanFinished;

    void Reset() { decoding = false; }
    // Ends the scan and closes the camera. Nothing is raised, not even for a frame that a worker still has.
    void StopWork();
    // Whether a frame is with the worker, or its result has yet to be looked at.
    bool IsDecodeInProgress() const { return decodeInProgress; }

    // The text of the code in a texture, or "decode failed!".
    static std::string DecodeByStaticPic(const Texture2D& texture);

    void Describe(Fields& fields) override;

private:
    struct Job;

    void Start() override { Reset(); }
    void Update() override;
    void StartDecode(const Picture& frame);

    std::shared_ptr<Job> job;  // shared with the worker, which may outlive this component
    bool decoding = false;     // the scan is over
    bool decodeInProgress = false;
    bool resultWanted = false;
    double nextDecodeTime = 0;
};

// The scripts' side of a scan.
class QRCodeScaner final : public Component {
public:
    // Gets the text of each code that the controller reads.
    LuaFunctionHandle onScanCompleteHandler;

    QRCodeDecodeController* Controller() const { return qrController.Get(); }
    void SetController(QRCodeDecodeController* controller);
    void Stop();

    void Describe(Fields& fields) override;

private:
    void Awake() override { SetController(Controller()); }
    void OnDestroy() override { SetController(nullptr); }
    void OnScanFinished(const std::string& text) const;

    Ref<QRCodeDecodeController> qrController;
    Action<std::string> subscription;
};

}  // namespace torvane

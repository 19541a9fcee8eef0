#include "media/qr_scanner.h"

#include <atomic>

#include "base/log.h"
#include "base/scope_exit.h"
#include "binding/marshal.h"
#include "core/loom.h"
#include "engine/codecs/qr.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"

namespace torvane {

// While `running` is set, the rest belongs to the worker.
struct QRCodeDecodeController::Job {
    void Run() {
        const ScopeExit done([this] { running = false; });
        dataText = ScanCameraFrame(frame);
    }

    std::atomic<bool> running = false;
    GreyPicture frame;
    std::optional<std::string> dataText;
};

QRCodeDecodeController::QRCodeDecodeController() : job(std::make_shared<Job>()) {}

void QRCodeDecodeController::Update() {
    if (decodeInProgress) {
        if (job->running) return;
        decodeInProgress = false;
        const auto dataText = std::exchange(job->dataText, std::nullopt);
        if (dataText && resultWanted) {
            decoding = true;
            qrScanFinished(*dataText);
            return;
        }
    }
    if (decoding || Time::UnscaledTime() < nextDecodeTime) return;
    if (!cameraDeviceController || !cameraDeviceController->CanUse()) return;
    const WebCamTexture& camera = *cameraDeviceController->GetWebCamTexture();
    if (camera.HasFrame()) StartDecode(camera.GetPicture());
}

void QRCodeDecodeController::StartDecode(const Picture& frame) {
    job->frame.TakeBlueOf(frame);
    job->running = decodeInProgress = resultWanted = true;
    nextDecodeTime = Time::UnscaledTime() + DecodeIntervalSeconds;
    Loom::RunAsync([job = job] { job->Run(); });
}

void QRCodeDecodeController::StopWork() {
    decoding = true;
    resultWanted = false;
    if (cameraDeviceController) cameraDeviceController->StopWork();
}

std::string QRCodeDecodeController::DecodeByStaticPic(const Texture2D& texture) {
    return ReadQrCode(texture.GetPicture()).value_or("decode failed!");
}

void QRCodeDecodeController::Describe(Fields& fields) { fields("cameraDeviceController", cameraDeviceController); }

void QRCodeScaner::SetController(QRCodeDecodeController* controller) {
    if (qrController) qrController->qrScanFinished -= subscription;
    qrController = controller;
    if (!controller) return;
    subscription = [self = Ref<QRCodeScaner>(this)](const std::string& text) {
        if (self) self->OnScanFinished(text);
    };
    controller->qrScanFinished += subscription;
}

void QRCodeScaner::OnScanFinished(const std::string& text) const {
    Log::Error("qrScanFinished======================1:" + text);
    if (!onScanCompleteHandler) return;
    Log::Info("qrScanFinished======================2:" + text);
    onScanCompleteHandler(text);
}

void QRCodeScaner::Stop() {
    if (qrController) qrController->StopWork();
}

void QRCodeScaner::Describe(Fields& fields) { fields("qrController", qrController); }

}  // namespace torvane

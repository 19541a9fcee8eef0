#include "transfer/image_upload_manager.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/log.h"
#include "binding/marshal.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"
#include "transfer/upload_steps.h"

namespace torvane {
namespace {

using namespace MediaUploadClient;
using Failure = std::optional<std::string>;

void Deliver(const ImageUpload& upload, const Failure& failure) {
    if (failure && !failure->empty()) Log::Error(*failure);
    ReportUpload(!failure, upload.completeHandler, upload.errorHandler, {upload.parm});
}

void ReportProgress(const ImageUpload& upload, float progress) {
    CallHandler(upload.progressHandler, {progress}, "Upload progress callback failed: ");
}

// The file's bytes, once it has had the same length in three frames on end; none when that takes too long.
Task<Bytes> WaitForFile(std::string path, double seconds) {
    const double deadline = Time::RealtimeSinceStartup() + seconds;
    uint64_t previousLength = 0;
    int stableCount = 0;
    while (Time::RealtimeSinceStartup() <= deadline) {
        try {
            const uint64_t length = Files::Exists(path) ? Files::Length(path) : 0;
            stableCount = std::exchange(previousLength, length) == length && length > 0 ? stableCount + 1 : 0;
            if (Bytes bytes = stableCount >= 2 ? Files::Read(path) : Bytes(); !bytes.empty()) co_return bytes;
        } catch (const IOException&) {
            // Its writer may be replacing it; the next frame looks again.
        }
        co_await NextFrame();
    }
    co_return {};
}

// Follows a multipart request to its end, or gives it up for one of the reasons that it returns.
Task<Failure> Watch(const ImageUpload& upload, const WebRequest& request) {
    constexpr float LeastStep = 0.0001f;
    const double startedAt = Time::RealtimeSinceStartup();
    double lastProgressAt = startedAt;
    float lastProgress = -1, reported = 0;
    for (;;) {
        if (!OwnsUploadPath(upload.toFileName)) co_return std::string(AccountSwitched);
        if (request.IsDone()) co_return IsSuccessfulResponse(request) ? Failure() : request.Error();

        const double now = Time::RealtimeSinceStartup();
        const float progress = request.UploadProgress();
        if (progress > lastProgress + LeastStep) {
            lastProgress = progress;
            lastProgressAt = now;
        }
        if (progress > reported) ReportProgress(upload, reported = progress);

        if (upload.timeout > 0 && now - startedAt >= upload.timeout) {
            co_return fmt::format("Image upload exceeded request timeout (seconds={}, progress={}).", upload.timeout,
                                  reported);
        }
        if (now - lastProgressAt >= ImageUploadManager::UploadNoProgressTimeoutSeconds) {
            co_return fmt::format("Image upload made no progress for {} seconds (progress={}).",
                                  ImageUploadManager::UploadNoProgressTimeoutSeconds, reported);
        }
        co_await NextFrame();
    }
}

Task<Failure> Send(const ImageUpload& upload, Bytes bytes) {
    if (IsTicketEndpoint(upload.serverUrl)) {
        co_return co_await Upload(upload.serverUrl, std::move(bytes), upload.toFileName, std::string(OctetStream),
                                  [&upload](float progress) { ReportProgress(upload, progress); });
    }
    if (!co_await PrepareAuthorization()) co_return std::string(AuthorizationLost);
    try {
        std::vector<FormField> form;
        form.push_back(FormField::Text("frameCount", std::to_string(Time::FrameCount())));
        form.push_back(FormField::File("fileUpload", std::move(bytes), upload.toFileName, "image/png"));
        auto request = WebRequest::PostForm(upload.serverUrl, std::move(form));
        AuthorizeLegacyUpload(request, upload.toFileName);
        request.Send();
        co_return co_await Watch(upload, request);
    } catch (const std::exception& error) {
        co_return std::string("Failed to start image upload: ") + error.what();
    }
}

class UploadFileBehaviour final : public Component {
public:
    // Without bytes, it first waits for the file.
    static void UpLoadFile(ImageUpload upload, Bytes bytes = {}) {
        auto& behaviour = SceneObject::Create("UpLoadFile").AddComponent<UploadFileBehaviour>();
        behaviour.StartRoutine(behaviour.Run(std::move(upload), std::move(bytes)));
    }

private:
    Routine Run(ImageUpload upload, Bytes bytes) {
        if (bytes.empty()) {
            bytes = co_await WaitForFile(upload.localPath, ImageUploadManager::LegacyThumbnailReadyTimeoutSeconds);
        }
        Failure failure = "Timed out waiting for upload file: " + upload.localPath;
        if (!bytes.empty()) failure = co_await Send(upload, std::move(bytes));
        Deliver(upload, failure);
        Destroy(&GetSceneObject());
    }
};

}  // namespace

ImageUploadManager& ImageUploadManager::Instance() { return Slot<ImageUploadManager>(); }

void ImageUploadManager::UploadFile(ImageUpload upload) const {
    const std::string& path = upload.localPath;
    if (!path.empty() && upload.toFileName.ends_with('t')) return UploadFileBehaviour::UpLoadFile(std::move(upload));

    if (!Files::Exists(path)) return Deliver(upload, "Upload file does not exist: " + path);
    Bytes bytes;
    try {
        bytes = Files::Read(path);
    } catch (const std::exception& error) {
        return Deliver(upload, std::string("Failed to read upload file: ") + error.what());
    }
    if (bytes.empty()) return Deliver(upload, "Upload file is empty: " + path);
    UploadFileBehaviour::UpLoadFile(std::move(upload), std::move(bytes));
}

}  // namespace torvane

// The members of AndroidManager that upload picked and reported images, and download for the scripts' updater.
#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "core/util.h"
#include "core/util_files.h"
#include "engine/web/web_request.h"
#include "lua/lua_manager.h"
#include "platform/android_manager.h"
#include "transfer/image_upload_manager.h"
#include "transfer/upload_steps.h"

namespace torvane {
namespace {

// A file of exactly 20,971,520 bytes still passes, as only larger ones are refused.
constexpr uint64_t MaxPickedImageBytes = 20 * 1024 * 1024;
constexpr int PickedImageTimeoutSeconds = 90;
// The product is worked out in int before it is widened. 536,870,912 fits, but a limit of 2048 MiB
// would overflow unless its first factor were made 64 bits wide.
constexpr uint64_t MaxUpdaterFileBytes = 512 * 1024 * 1024;
// An updater file may be large and the line slow, so only silence ends its download.
constexpr double UpdaterSilenceSeconds = 30;

// Goes by the name alone and never looks at the bytes. Lower-casing makes "A.JPG" count as JPEG,
// and an unknown or missing extension gives the general binary type.
std::string ContentTypeOf(std::string_view path) {
    const std::string extension = ToLower(Files::ExtensionOf(path));
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    return std::string(extension == ".png" ? "image/png" : MediaUploadClient::OctetStream);
}

// Turns trouble with the file into a logged false instead of an exception, so that ReportOutcome
// still gets to call the script's handler.
Task<bool> UploadPickedImage(std::string url, std::string filePath, std::string toFileName) {
    FileUpload upload{url,
                      {},
                      toFileName,
                      ContentTypeOf(filePath),
                      PickedImageTimeoutSeconds,
                      "创建图片上传请求失败: ",
                      "图片上传失败: "};
    try {
        if (url.empty() || toFileName.empty() || !Files::Exists(filePath)) {
            throw IOException("upload image path is unavailable: " + filePath);
        }
        // The length is checked before reading, so that a huge file isn't first loaded into
        // memory. An empty file is refused too. The read below gets the same limit because the
        // file may have grown in between.
        if (const uint64_t length = Files::Length(filePath); length == 0 || length > MaxPickedImageBytes) {
            throw IOException(fmt::format("upload image size is invalid: {}", length));
        }
        upload.bytes = Files::Read(filePath, MaxPickedImageBytes);
    } catch (const std::exception& error) {
        Log::Error("读取上传图片失败: " + Describe(error));
        co_return false;
    }
    // Stands after the try block because C++ allows no co_await inside a catch handler, and
    // because the bytes must be complete before they are moved on.
    co_return co_await UploadByEitherProtocol(std::move(upload));
}

// Joins an upload to its script handler: success passes the single argument "ok", failure passes
// no arguments at all. The task is taken by value, so this routine owns it while it waits.
Routine ReportOutcome(Task<bool> upload, LuaFunctionHandle handler) {
    const bool succeeded = co_await upload;
    CallHandler(handler, succeeded ? LuaValues{"ok"} : LuaValues(), "图片上传回调失败: ");
}

// Uploads the images one after another and hands the script a JSON array of those that got
// through. Failed and skipped ones leave no gap: of three paths with an unreadable second, the
// array holds two entries, so positions don't match those in filePaths.
Routine UploadReportImages(std::string url, std::vector<std::optional<std::string>> filePaths, std::string folder,
                           LuaFunctionHandle handler) {
    // The user may change during any of the waits below, so the uid is kept and compared before
    // each image and once more at the end.
    const std::string uid = Util::Values().MediaUid;
    Json uploaded = Json::array();
    for (const auto& path : filePaths) {
        if (Util::Values().MediaUid != uid) break;
        if (!path || path->empty() || *path == "New Text") continue;  // the text of a slot that was never filled

        FileUpload upload{.url = url, .startFailure = "创建举报图片上传请求失败: ", .failure = "举报图片上传失败: "};
        try {
            upload.bytes = Files::Read(*path);
            if (upload.bytes.empty()) throw IOException("report image is empty: " + *path);
            upload.objectName = MediaUploadClient::ReportObjectName(uid, upload.bytes);
        } catch (const std::exception& error) {
            Log::Error("读取举报图片失败: " + Describe(error));
            // One bad image doesn't end the report; the remaining ones are still tried.
            continue;
        }
        // Must be built before the upload is moved from, as objectName can't be relied on
        // afterwards.
        const std::string entry = folder + upload.objectName;
        if (co_await UploadByEitherProtocol(std::move(upload))) uploaded.push_back(entry);
    }
    // Catches a change during the last upload, which the check in the loop can't see. The handler
    // is still called, with an empty array, so the script isn't left waiting.
    if (Util::Values().MediaUid != uid) uploaded.clear();
    handler(ToJsonText(uploaded));
}

// Compares whole segments, with both kinds of slash treated alike: "a\..\b" splits into "a", ".."
// and "b" and is found, while "v1..2/x" is not.
bool HasParentSegment(std::string_view name) {
    const std::string slashed = ReplaceAll(name, "\\", "/");
    return std::ranges::count(Split(slashed, "/"), "..") > 0;
}

// Streams a body into a temporary file beside its target, on the network thread.
class UpdaterFileWriter final : public DownloadHandler {
public:
    // The file is opened from the member because the parameter of the same name has already been
    // moved from. This relies on tempPath being declared before file.
    explicit UpdaterFileWriter(std::string tempPath)
        : tempPath(std::move(tempPath)), file(this->tempPath, Files::File::Mode::Truncate) {}

    bool ReceiveData(ByteView data) override {
        // Counted before writing, so the temporary file never grows past the limit. Download meets
        // the exception as the request's HandlerFailure.
        written += data.size();
        if (written > MaxUpdaterFileBytes) {
            throw InvalidDataException(fmt::format("An updater file may hold at most {} bytes", MaxUpdaterFileBytes));
        }
        file.Write(data);
        return true;
    }
    // The data must reach the disk before MoveTo renames the file, or a power cut could leave a
    // target with the right name and missing content.
    void CompleteContent() override { file.Sync(); }

    // For the main thread, once no request is running.
    void MoveTo(const std::string& target) {
        // Some platforms refuse to rename a file that is still open.
        file.Close();
        Files::Move(tempPath, target);
    }

    const std::string tempPath;

private:
    Files::File file;
    uint64_t written = 0;
};

// Fetches `url` + `fileName` into the file `path` + `name`, which stays as it was unless the whole body arrived and
// was written.
Task<bool> Download(std::string url, std::string fileName, std::string path, std::string name, std::string success) {
    // The name is appended to a folder, and a ".." segment would lead out of it.
    if (HasParentSegment(name)) {
        Log::Error("An updater file's name may not hold \"..\": " + name);
        Log::Info("download fail :" + fileName);
        co_return false;
    }
    // Neither this join nor the one for the URL adds a slash, so the parts must bring their own.
    const std::string target = path + name;
    std::shared_ptr<UpdaterFileWriter> writer;
    auto request = WebRequest::Get(url + fileName);
    try {
        Files::CreateFolder(Files::FolderOf(target));
        // A name of its own, since the same file may be asked for twice at once, and one that the next start sweeps
        // away should this one be killed.
        writer = std::make_shared<UpdaterFileWriter>(Files::TemporaryBeside(target));
        request.SetDownloadHandler(writer);
    } catch (const std::exception& error) {
        Log::Error("写入文件失败：" + target + "\n" + Describe(error));
        co_return false;
    }
    // Runs on every way out from here on, also when the routine is destroyed while it waits for
    // the request. After a successful move the temporary name no longer exists, and the guard
    // keeps trouble with the deletion from spreading.
    const ScopeExit dropPart([&] {
        if (writer) Log::Guard([&] { Files::Delete(writer->tempPath); });
    });
    request.SetSilenceLimit(UpdaterSilenceSeconds);
    co_await request.Send();
    // Asked first, because an exception from the writer tells more than the request's general
    // failure. An IOException means the disk and is logged as a write error; others, such as a
    // body over the limit, count as a failed download. The narrower catch has to come first.
    if (const auto failure = request.HandlerFailure()) {
        try {
            std::rethrow_exception(failure);
        } catch (const IOException& error) {
            Log::Error("写入文件失败：" + target + "\n" + Describe(error));
        } catch (const std::exception& error) {
            Log::Info("download fail :" + fileName + "\n" + Describe(error));
        }
        co_return false;
    }
    if (!MediaUploadClient::IsSuccessfulResponse(request)) {
        Log::Info("download fail :" + fileName);
        co_return false;
    }
    // This tells only that the body arrived. The move below may still fail, and then the result is
    // false.
    Log::Info(success + fileName);
    try {
        writer->MoveTo(target);
    } catch (const std::exception& error) {
        Log::Error("写入文件失败：" + target + "\n" + Describe(error));
        co_return false;
    }
    Log::Info("写入文件成功：" + target);
    co_return true;
}

}  // namespace

// Missing arguments become empty strings. UploadPickedImage refuses an empty url or name, so the
// script hears of it through its handler like any other failure.
void AndroidManager::HttpUploadFile(std::optional<std::string> url, std::optional<std::string> filePath,
                                    std::optional<std::string> toFileName, LuaFunctionHandle handler) {
    StartRoutine(ReportOutcome(UploadPickedImage(url.value_or(""), filePath.value_or(""), toFileName.value_or("")),
                               std::move(handler)));
}

void AndroidManager::StartLoader(std::optional<std::string> imagePath, std::optional<std::string> fileName,
                                 std::optional<std::string> url, LuaFunctionHandle handler) {
    Log::Info(fmt::format("StartLoader imagePath={} fileName={} url={}", imagePath.value_or(""), fileName.value_or(""),
                          url.value_or("")));
    // The order changes here: StartLoader takes path, name, url, while HttpUploadFile takes url,
    // path, name.
    HttpUploadFile(std::move(url), std::move(imagePath), std::move(fileName), std::move(handler));
}

void AndroidManager::ReportloadFile(std::string url, std::optional<std::vector<std::optional<std::string>>> filePaths,
                                    LuaFunctionHandle handler) {
    // A missing list counts as an empty one, so the handler is still called, with an empty array.
    if (!filePaths) filePaths.emplace();
    StartRoutine(UploadReportImages(std::move(url), std::move(*filePaths), path(), std::move(handler)));
}

void AndroidManager::UploadFileByThreadWWW(std::string serverUrl, std::string localPath, std::string toFileName,
                                           LuaFunctionHandle completeHandler, LuaFunctionHandle errorHandler) const {
    ImageUploadManager::Instance().UploadFile({std::move(serverUrl), std::move(localPath), std::move(toFileName),
                                               std::move(completeHandler), nullptr, std::move(errorHandler)});
}

void AndroidManager::DownLoadFile(std::string url, std::string fileName, bool isvesion) {
    StartRoutine(isvesion ? LoadVerInfo(std::move(url), std::move(fileName))
                          : LoadFile(std::move(url), std::move(fileName)));
}

// Saves under the whole fileName, unlike LoadFile, which cuts off a query. The name is copied into
// the call, not moved, since it is used twice there and again in the log. The updater hears 1 or 0
// either way.
Routine AndroidManager::LoadVerInfo(std::string url, std::string fileName) {
    const bool succeeded = co_await Download(std::move(url), fileName, Application::PersistentDataPath(), fileName,
                                             "download version file success");
    if (succeeded) Log::Info("加载：" + fileName);
    Util::CallMethodNoReturn("GameUpdateManager", "VesionOver", succeeded ? 1 : 0);
}

// The query is part of the request but not of the saved name: "a.lua?v=3" is fetched as it stands
// and stored as "a.lua". Without a "?", find returns npos and substr keeps the whole name.
Routine AndroidManager::LoadFile(std::string url, std::string fileName) {
    const bool succeeded = co_await Download(std::move(url), fileName, Util::DataPath(),
                                             fileName.substr(0, fileName.find('?')), "download file success :");
    Util::CallMethodNoReturn("GameUpdateManager", "FileOver", succeeded ? 1 : 0);
}

}  // namespace torvane

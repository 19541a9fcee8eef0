/*
 * Downloads files over HTTP into a temporary file and moves it to its target once complete, going
 * on from an earlier part when the length is known. DownloadFile starts Run on a scene object made
 * for it; Run awaits Fetch and turns its return or exception into a callback. Fetch polls the
 * request once a frame on the main thread while the handler writes on the network thread, and the
 * atomic byte count is how progress crosses between them. A shared set of busy paths keeps two
 * downloads off one target.
 */
#include "transfer/file_download_manager.h"

#include <fmt/format.h>

#include <atomic>
#include <set>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"

namespace torvane {
namespace {

constexpr int TimeoutSeconds = 90;

struct Download {
    std::string url;
    std::string savePath;
    uint64_t fileLength;  // 0 when none is expected
    CallBack<const std::string&> complete;
    CallBack<const std::string&> fail;
    CallBack<float> progress;
    std::string parm;
};

// Two downloads must not write one temporary file.
struct BusyPaths : std::set<std::string> {};

// Appends a response to the temporary file, on the network thread.
class DownloadFileHandler final : public DownloadHandler {
public:
    DownloadFileHandler(std::string tempPath, uint64_t fileLength)
        : _tempPath(std::move(tempPath)), _fileLength(fileLength), _fs(_tempPath, Files::File::Mode::Append) {
        DownedLength = _fs.Length();
        // Without an expected length nothing tells whether an old part belongs to this file, and a
        // part longer than expected can't. A part of exactly the expected length is kept, and
        // Fetch then skips the request.
        if (_fileLength == 0 || DownedLength > _fileLength) Restart();
    }

    bool WantsBody(const ResponseHead& head) override {
        constexpr int PartialContent = 206, RangeNotSatisfiable = 416;
        if (head.status == RangeNotSatisfiable) Restart();  // the server's file is another, so the part is useless
        if (head.status / 100 != 2) return false;

        const std::string range = head.Header("Content-Range").value_or("");
        // With 500 bytes on disk, "bytes 500-999/1000" is appended. A 200 brings the whole file
        // despite the Range header, so the part is emptied first. This must precede the next
        // check, which compares with the count after the restart; a 206 without Content-Range
        // fails there.
        if (head.status != PartialContent || range.starts_with("bytes 0-")) Restart();
        if (head.status == PartialContent && !range.starts_with(fmt::format("bytes {}-", DownedLength.load()))) {
            throw InvalidDataException("The server sent another range than was asked for");
        }
        return true;
    }

    bool ReceiveData(ByteView data) override {
        if (_fileLength > 0 && DownedLength + data.size() > _fileLength) {
            // The part is deleted so that the next attempt doesn't go on from wrong data.
            Files::Delete(_tempPath);
            throw InvalidDataException(fmt::format("More than the expected {} bytes arrived", _fileLength));
        }
        _fs.Write(data);
        DownedLength += data.size();
        return true;
    }

    void CompleteContent() override { Files::Sync(_tempPath); }

    // For the main thread, once no request is running.
    void MoveTo(const std::string& savePath) {
        // A short part stays on disk for the next attempt to continue. With an expected length of
        // 0 this is never true, as the count is unsigned.
        if (DownedLength < _fileLength) {
            throw InvalidDataException(fmt::format("Only {} of {} bytes arrived", DownedLength.load(), _fileLength));
        }
        _fs.Close();
        if (!Files::Exists(_tempPath)) throw IOException("生成文件失败=>下载的文件不存在！");
        Files::Move(_tempPath, savePath);
        // Makes the rename itself last through a power cut; syncing the file covers only its
        // content.
        Files::SyncFolder(Files::FolderOf(Files::FullPath(savePath)));
    }

    std::atomic<uint64_t> DownedLength;

private:
    void Restart() {
        _fs = Files::File(_tempPath, Files::File::Mode::Truncate);
        DownedLength = 0;
    }

    const std::string _tempPath;
    const uint64_t _fileLength;
    Files::File _fs;
};

// The reference points into Run's frame, which stays alive because Run awaits this routine.
Routine Fetch(const Download& download) {
    auto& busy = Slot<BusyPaths>();
    const std::string target = Files::FullPath(download.savePath);
    // Full paths make different spellings of one target collide. A refused download throws before
    // the release below is set up, so it can't remove the entry of the one still running.
    if (!busy.insert(target).second) throw InvalidOperationException("That file is being downloaded already");
    const ScopeExit release([&] { busy.erase(target); });

    const auto handler = std::make_shared<DownloadFileHandler>(download.savePath + ".temp", download.fileLength);
    uint64_t reported = handler->DownedLength;
    // If 2,000,000 of 6,000,000 bytes are there, the request asks for "bytes=2000000-". If all are
    // there, only the move remains.
    if (download.fileLength == 0 || reported < download.fileLength) {
        auto request = WebRequest::Get(download.url);
        request.SetTimeout(TimeoutSeconds);
        request.SetDownloadHandler(handler);
        if (download.fileLength > 0) request.SetRequestHeader("Range", fmt::format("bytes={}-", reported));
        request.Send();
        for (bool done = false; !done;) {
            co_await NextFrame();
            // Read before the count, so the last pass still reports bytes that arrived just before
            // the end.
            done = request.IsDone();
            const uint64_t received = handler->DownedLength;
            // The exchange comes first so that the count is kept up even without a callback. A
            // restart can lower it, so progress may fall back.
            if (std::exchange(reported, received) != received && download.fileLength > 0 && download.progress) {
                Log::Guard([&] { download.progress(static_cast<float>(double(received) / download.fileLength)); });
            }
        }
        if (!request.Succeeded()) throw IOException(request.Error());
        if (request.ResponseCode() / 100 != 2) throw IOException(fmt::format("HTTP {}", request.ResponseCode()));
    }
    handler->MoveTo(download.savePath);
}

class DownloadFileBehaviour final : public Component {
public:
    Routine Run(Download download) {
        bool succeeded = false;
        try {
            co_await Fetch(download);
            succeeded = true;
        } catch (const std::exception& error) {
            Log::Error(fmt::format("Download to {} failed: {}", download.savePath, error.what()));
        }
        // The callbacks run outside the try, so an exception from complete isn't taken for a
        // failed download and doesn't call fail as well.
        Destroy(&GetSceneObject());
        if (succeeded && download.complete) download.complete(download.savePath);
        if (!succeeded && download.fail) download.fail(download.parm);
    }
};

}  // namespace

FileDownLoadManager::FileDownLoadManager() {
    // In ticks of 100 nanoseconds since the year 1.
    SetVersion(std::to_string((Time::LocalNow().UnixMicroseconds() - DateTime(1, 1, 1).UnixMicroseconds()) * 10));
}

FileDownLoadManager& FileDownLoadManager::Instance() { return Slot<FileDownLoadManager>(); }

void FileDownLoadManager::DownloadFile(const std::string& serverUrl, const std::string& savePath,
                                       CallBack<const std::string&> complete, CallBack<const std::string&> fail,
                                       CallBack<float> progress, int32_t fileLength, std::string parm) {
    // A length of 5,242,880 or less, negative ones included, is passed on as 0, which turns off
    // resuming, the length check and progress; 5,242,881 is kept. The version text starts with
    // "?", so serverUrl must not have a query of its own.
    auto& behaviour = SceneObject::Create("DownLoadFile").AddComponent<DownloadFileBehaviour>();
    behaviour.StartRoutine(behaviour.Run({serverUrl + _version, ReplaceAll(savePath, "\\", "/"),
                                          fileLength > SmallFileBytes ? static_cast<uint64_t>(fileLength) : 0,
                                          std::move(complete), std::move(fail), std::move(progress), std::move(parm)}));
}

}  // namespace torvane

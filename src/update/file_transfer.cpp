#include "update/file_transfer.h"

#include <fmt/core.h>

#include "base/files.h"
#include "base/log.h"
#include "update/failure.h"
#include "update/mirror.h"
#include "update/worker_wait.h"

namespace torvane::DirectHotUpdateManager {
namespace {

// On a worker: hashing and syncing a large file would hold up the frames. A small one is placed by the end of the frame
// that saw it arrive, so that its lane goes on to the next file a frame sooner.
Task<bool> PlaceIfSigned(std::string temporary, const ResourceFile& file) {
    bool placed = false;
    co_await OnWorkers([&] { placed = ReplaceFileIfSigned(temporary, file); }, Wait::Pass::EndOfFrame);
    co_return placed;
}

// Why the attempt failed; nothing once the file is in place. A partial file stays unless it is beyond use.
Task<std::optional<std::string>> Attempt(int attempt, const ResourceFile& file, std::string temporary,
                                         const ReleaseFolder& folder, DownloadProgress& progress) {
    uint64_t resume = GetFileLength(temporary);
    if (resume > 0 && resume >= file.Length) {
        if (co_await PlaceIfSigned(temporary, file)) co_return std::nullopt;
        Files::Delete(temporary);
        resume = 0;
    }
    const Reply reply = co_await FetchFile({.url = folder.UrlOf(file.RelativePath),
                                            .path = temporary,
                                            .resume = resume,
                                            .limit = file.Length,
                                            .length = file.Length,
                                            .logicalLength = file.Length},
                                           progress);
    switch (reply.outcome) {
        case Reply::Outcome::Stalled:
            Log::Warning(fmt::format("Hot update download stalled, retrying from partial file: {}, attempt {}/{}",
                                     file.RelativePath, attempt, MaxDownloadAttempts));
            co_return reply.error;
        case Reply::Outcome::Failed:
            if (reply.status >= 400) Files::Delete(temporary);
            if (MissingRelease::IsMeantBy(reply.status)) throw MissingRelease(reply.status);
            co_return reply.error;
        case Reply::Outcome::RangeIgnored:
            Files::Delete(temporary);
            co_return "server ignored the range request";
        case Reply::Outcome::TooLong:
            Files::Delete(temporary);
            break;
        case Reply::Outcome::Received:
            if (!Files::Exists(temporary)) co_return "downloaded file is missing";
            if (co_await PlaceIfSigned(temporary, file)) co_return std::nullopt;
            break;
    }
    co_return "SHA-256 or length mismatch";
}

}  // namespace

Routine DownloadFile(ResourceFile file, const ReleaseFolder& folder, DownloadProgress& progress) {
    const std::string temporary = PrepareTemporaryPath(file);
    for (int attempt = 1;; ++attempt) {
        const auto error = co_await Attempt(attempt, file, temporary, folder, progress);
        if (!error) break;
        if (attempt == MaxDownloadAttempts) {
            throw UpdateFailure(Messages::FileUnavailable,
                                fmt::format("Hot update failed: {}, {}", file.RelativePath, *error));
        }
    }
    progress.CompleteFile(file);
}

}  // namespace torvane::DirectHotUpdateManager

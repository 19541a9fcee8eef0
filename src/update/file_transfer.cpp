/*
 * Downloads one file to a temporary path, verifies it and hands it over for placement.
 * DownloadFile repeats Attempt on the same temporary path, so bytes left by one try can be resumed
 * by the next. Attempt returns an error text for a failure worth another try and nothing on
 * success, while a missing release is thrown and ends the loop at once. PlaceIfSigned is the sole
 * way to placement, whether the bytes were just fetched or were already on disk.
 */
#include "update/file_transfer.h"

#include <fmt/core.h>

#include "base/files.h"
#include "base/log.h"
#include "update/failure.h"
#include "update/mirror.h"
#include "update/worker_wait.h"

namespace torvane::DirectHotUpdateManager {
namespace {

// A file larger than this is hashed on a worker, where it cannot hold up the frames for long.
constexpr uint64_t MaxBytesHashedAtOnce = 1 << 20;

// Whether the file matched; it is then on its way to its place.
Task<bool> PlaceIfSigned(std::string temporary, const ResourceFile& file, Placements& placements) {
    bool matches = false;
    if (file.Length <= MaxBytesHashedAtOnce) {
        matches = MatchesSignedFile(temporary, file);
    } else {
        // The lambda refers to this coroutine's locals, which stay alive because the coroutine is
        // suspended until the worker is done.
        co_await OnWorkers([&] { matches = MatchesSignedFile(temporary, file); }, Wait::Pass::EndOfFrame);
    }
    // The path is moved only after hashing has finished with it.
    if (matches) placements.Add(std::move(temporary), GetLocalPath(file.RelativePath));
    co_return matches;
}

// Why the attempt failed; nothing once the file is in place. A partial file stays unless it is beyond use.
Task<std::optional<std::string>> Attempt(int attempt, const ResourceFile& file, std::string temporary,
                                         const ReleaseFolder& folder, DownloadProgress& progress,
                                         Placements& placements) {
    uint64_t resume = GetFileLength(temporary);
    // A partial file of full length leaves nothing to request, so it is checked as it stands. For
    // a 500-byte file, 200 bytes on disk resume at 200, whereas 500 are hashed and, on a mismatch,
    // deleted to start from 0. An absent or empty partial goes straight to the request.
    if (resume > 0 && resume >= file.Length) {
        if (co_await PlaceIfSigned(temporary, file, placements)) co_return std::nullopt;
        Files::Delete(temporary);
        resume = 0;
    }
    // A single file stands only for itself, so its physical and logical lengths are the same.
    const Reply reply = co_await FetchFile({.url = folder.UrlOf(file.RelativePath),
                                            .path = temporary,
                                            .resume = resume,
                                            .limit = file.Length,
                                            .length = file.Length,
                                            .logicalLength = file.Length},
                                           progress);
    switch (reply.outcome) {
        case Reply::Outcome::Stalled:
            // The partial file is kept, and the next attempt reads its length as the new resume
            // point.
            Log::Warning(fmt::format("Hot update download stalled, retrying from partial file: {}, attempt {}/{}",
                                     file.RelativePath, attempt, MaxDownloadAttempts));
            co_return reply.error;
        case Reply::Outcome::Failed:
            // An HTTP error discards the partial file, so the next attempt starts from zero. A
            // failure without such a status keeps the bytes for resuming.
            if (reply.status >= 400) Files::Delete(temporary);
            // Thrown instead of returned, because asking again for a file that is gone would only
            // use up the attempts.
            if (MissingRelease::IsMeantBy(reply.status)) throw MissingRelease(reply.status);
            co_return reply.error;
        case Reply::Outcome::RangeIgnored:
            // The reply did not continue from the resume point, so the partial file cannot be
            // extended with it.
            Files::Delete(temporary);
            co_return "server ignored the range request";
        case Reply::Outcome::TooLong:
            Files::Delete(temporary);
            break;
        case Reply::Outcome::Received:
            if (!Files::Exists(temporary)) co_return "downloaded file is missing";
            // On a mismatch the file stays on disk. If it has full length, the next attempt checks
            // it again, deletes it and downloads from the start.
            if (co_await PlaceIfSigned(temporary, file, placements)) co_return std::nullopt;
            break;
    }
    co_return "SHA-256 or length mismatch";
}

}  // namespace

// The file is taken by value so that it lives in the coroutine, but the folder, progress and
// placements are references and must outlive the routine.
Routine DownloadFile(ResourceFile file, const ReleaseFolder& folder, DownloadProgress& progress,
                     Placements& placements) {
    const std::string temporary = PrepareTemporaryPath(file);
    for (int attempt = 1;; ++attempt) {
        const auto error = co_await Attempt(attempt, file, temporary, folder, progress, placements);
        if (!error) break;
        // The last error text goes into the exception, so the log names the final cause.
        if (attempt == MaxDownloadAttempts) {
            throw UpdateFailure(Messages::FileUnavailable,
                                fmt::format("Hot update failed: {}, {}", file.RelativePath, *error));
        }
    }
    // Counted once per file, after the verified file has been handed to placements, however many
    // attempts it took.
    progress.CompleteFile(file);
}

}  // namespace torvane::DirectHotUpdateManager

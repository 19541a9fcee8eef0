/*
 * Downloads the missing files of one accepted release. `Run` tries resource packs first; failing
 * that, small files go by small-file packs, by the legacy pack or singly, and large ones singly.
 * Files that a pack hands back join `pendingFiles`, which `PumpDownloads` empties. Lanes are
 * coroutines that share the queues, `progress` and `placements`, while the pump that started them
 * reports the progress once a frame.
 */
#include "update/download_plan.h"

#include <fmt/core.h>

#include <algorithm>
#include <tuple>

#include "base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/clock.h"
#include "engine/web/web_request.h"
#include "update/file_transfer.h"
#include "update/pack_transfer.h"
#include "update/routine_group.h"

namespace torvane::DirectHotUpdateManager {
namespace {

// Files whose requests are sent before a lane is free, so that a lane takes its next file the moment it is done with
// one, while the frames that judge and place files come at their own pace. None holds a file open until its answer
// begins, nor after its body has arrived.
constexpr size_t MaxQueuedDownloads = 32 * MaxConcurrentDownloads;
constexpr size_t MaxConcurrentPackDownloads = 8;
constexpr size_t MaxConcurrentIosPackDownloads = 6;

size_t GetMaxConcurrentPackDownloads() {
    return Application::Platform() == RuntimePlatform::IPhone ? MaxConcurrentIosPackDownloads
                                                              : MaxConcurrentPackDownloads;
}

void LogPackPlan(std::string_view kind, const PackList& packs) {
    Log::Info(fmt::format("Hot update parallel {} packs: {}, concurrency={}.", kind, packs.size(),
                          GetMaxConcurrentPackDownloads()));
}

// The queue must not be empty. The item leaves it before the lane suspends, so no two lanes take
// the same one.
template <class T>
T TakeFront(std::deque<T>& queue) {
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

// `progress` is built from the member `missing`, as the parameter has been moved from by then. The
// member must therefore stay declared before `progress`.
DownloadPlan::DownloadPlan(Component& host, const AcceptedRelease& accepted, std::vector<ResourceFile> missingFiles,
                           ProgressReport report)
    : host(host), accepted(accepted), missing(std::move(missingFiles)), report(std::move(report)), progress(missing) {}

Routine DownloadPlan::Run(std::span<const ResourceFile> packable) {
    CleanupStalePackTemps(&accepted.manifest);
    report("准备下载资源...", 0);
    Log::Info(fmt::format("Hot update download plan: files={}, bytes={}, smallFiles={}.", missing.size(),
                          TotalLength(missing), std::ranges::count_if(missing, IsSmall)));

    // The pack index is requested only if both tests before it pass; a false from any of the three
    // leads to the compatible plan.
    const bool packed = !packable.empty() && ShouldTryResourcePacks(missing, packable) &&
                        co_await PrepareResourcePackDownloads(packable);
    if (!packed) co_await StartCompatibleFileDownloadPlan();
    // Needed after packs too, for the files they handed back. `placements` is finished last, when
    // no lane is left to use it.
    co_await PumpDownloads();
    co_await placements.Finish();
}

Task<bool> DownloadPlan::PrepareResourcePackDownloads(std::span<const ResourceFile> included) {
    const Reply reply = co_await FetchDocument(accepted.folder.UrlOf(ResourcePackIndexFileName), MaxPackIndexBytes);
    std::string error = reply.ErrorWithStatus();
    auto packs = reply ? TryParseResourcePackIndex(AsText(reply.body), accepted.manifest, included, missing, error)
                       : std::nullopt;
    if (!packs) {
        Log::Warning("Parallel resource pack index unavailable; using compatible file plan: " + error);
        // No file has been queued yet, so the compatible plan starts from the whole list.
        co_return false;
    }
    LogPackPlan("resource", *packs);
    co_await PumpParallelPackDownloads(std::move(*packs));
    co_return true;
}

Routine DownloadPlan::StartCompatibleFileDownloadPlan() {
    for (const ResourceFile& file : missing) {
        IsSmall(file) ? smallFilePackCandidates.push_back(file) : pendingFiles.push_back(file);
    }
    if (!ShouldTrySmallFilePack(smallFilePackCandidates)) {
        EnqueueSmallFileCandidates();
    } else if (!co_await PrepareSmallFilePackDownloads()) {
        // The legacy pack runs as one lane beside the large files, which are queued already, and
        // queues small files itself when needed. The pump in `Run` then finds nothing left to do.
        co_await PumpDownloads(LegacyPackLane());
    }
}

Task<bool> DownloadPlan::PrepareSmallFilePackDownloads() {
    const Reply reply = co_await FetchDocument(accepted.folder.UrlOf(SmallFilePackIndexFileName), MaxPackIndexBytes);
    std::string error = reply.ErrorWithStatus();
    auto packs = reply
                     ? TryParseSmallFilePackIndex(AsText(reply.body), accepted.manifest, smallFilePackCandidates, error)
                     : std::nullopt;
    if (!packs) {
        Log::Warning("Parallel small-file pack index unavailable; trying legacy pack: " + error);
        co_return false;
    }
    LogPackPlan("small-file", *packs);
    co_await PumpParallelPackDownloads(std::move(*packs));
    co_return true;
}

// Smallest first and ahead of the large files, so that the count of files moves from the start.
void DownloadPlan::EnqueueSmallFileCandidates() {
    // Files of equal length are ordered by path, which makes the order the same for the same
    // files.
    std::ranges::sort(smallFilePackCandidates, {},
                      [](const ResourceFile& file) { return std::tie(file.Length, file.RelativePath); });
    pendingFiles.insert(pendingFiles.begin(), smallFilePackCandidates.begin(), smallFilePackCandidates.end());
}

void DownloadPlan::EnqueuePackFiles(std::span<const ResourceFile> files) {
    pendingFiles.insert(pendingFiles.end(), files.begin(), files.end());
}

Routine DownloadPlan::PumpParallelPackDownloads(PackList packs) {
    CleanupUnlistedPackTemps(accepted.manifest, packs);
    pendingPackDownloads.assign(std::make_move_iterator(packs.begin()), std::make_move_iterator(packs.end()));
    RoutineGroup lanes(*host);
    while (!pendingPackDownloads.empty() && lanes.Running() < GetMaxConcurrentPackDownloads()) lanes.Start(PackLane());
    // Files handed back by packs gather in `pendingFiles` meanwhile. No file lane runs here, hence
    // the 0.
    while (lanes.Running() > 0) {
        Report(0);
        co_await NextFrame();
    }
}

// Refills the lanes each frame, since `firstLane` may queue files after the others are done. The
// end is tested after the refill, so it comes only when nothing is queued or running.
Routine DownloadPlan::PumpDownloads(Routine firstLane) {
    RoutineGroup lanes(*host);
    if (firstLane) lanes.Start(std::move(firstLane));
    for (;;) {
        while (!pendingFiles.empty() && lanes.Running() < MaxQueuedDownloads) lanes.Start(FileLane());
        // `Busy` rather than `Running`, since many of the lanes may just be waiting with a request
        // already sent.
        Report(progress.Lanes()->Busy());
        if (lanes.Running() == 0) co_return;
        co_await NextFrame();
    }
}

Routine DownloadPlan::PackLane() {
    while (!pendingPackDownloads.empty()) {
        EnqueuePackFiles(co_await DownloadParallelSmallFilePack(TakeFront(pendingPackDownloads), accepted.manifest,
                                                                accepted.folder, progress, placements));
    }
}

// No `co_await` stands between the test and `TakeFront`, so no other lane can empty the queue in
// between.
Routine DownloadPlan::FileLane() {
    while (!pendingFiles.empty()) co_await DownloadFile(TakeFront(pendingFiles), accepted.folder, progress, placements);
}

Routine DownloadPlan::LegacyPackLane() {
    const auto refused = co_await DownloadLegacySmallFilePack(smallFilePackCandidates, accepted.manifest,
                                                              accepted.folder, progress, placements);
    // Tests whether there is a list, not whether it has entries: an empty list queues nothing,
    // while no list at all sends every small file singly.
    refused ? EnqueuePackFiles(*refused) : EnqueueSmallFileCandidates();
}

void DownloadPlan::Report(size_t activeDownloads) {
    const auto [title, share] = progress.UpdateDownloadProgress(Time::RealtimeSinceStartup(), activeDownloads);
    report(title, share);
}

}  // namespace torvane::DirectHotUpdateManager

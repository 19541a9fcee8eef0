#pragma once

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "update/discovery.h"
#include "update/pack_index.h"
#include "update/placements.h"

namespace torvane::DirectHotUpdateManager {

using ProgressReport = std::function<void(const std::string& title, float progress)>;

// Fetches the missing files by the cheapest way that the server offers. Each way falls back on the next:
//
//     resource packs -> small-file packs -> the older single pack -> single files
//
// It lives in the routine that awaits `Run`. Main thread only.
class DownloadPlan {
public:
    DownloadPlan(Component& host, const AcceptedRelease& accepted, std::vector<ResourceFile> missing,
                 ProgressReport report);

    // Ends when every file is in the mirror, or raises what `DownloadFile` raises. `packable` is the scope of the
    // resource packs, or empty where they are not to be tried.
    Routine Run(std::span<const ResourceFile> packable);

private:
    // False when the index is of no use.
    Task<bool> PrepareResourcePackDownloads(std::span<const ResourceFile> included);
    Task<bool> PrepareSmallFilePackDownloads();
    Routine StartCompatibleFileDownloadPlan();
    void EnqueueSmallFileCandidates();
    void EnqueuePackFiles(std::span<const ResourceFile> files);

    // A pump keeps lanes busy until its queue is empty. A lane does one transfer after another.
    Routine PumpParallelPackDownloads(PackList packs);
    Routine PumpDownloads(Routine firstLane = {});
    Routine PackLane();
    Routine FileLane();
    Routine LegacyPackLane();

    void Report(size_t activeDownloads);

    Ref<Component> host;
    const AcceptedRelease& accepted;
    const std::vector<ResourceFile> missing;
    const ProgressReport report;
    DownloadProgress progress;
    std::vector<ResourceFile> smallFilePackCandidates;
    std::deque<ResourceFile> pendingFiles;
    std::deque<SmallFilePackDescriptor> pendingPackDownloads;
    Placements placements;  // last, so that the placements under way end before the rest
};

}  // namespace torvane::DirectHotUpdateManager

// The stages of a run that read the mirror: the scan before the transfers, and the verification and commit after them.
#include "base/log.h"
#include "core/util_files.h"
#include "engine/scene/engine.h"
#include "lua/module_snapshot.h"
#include "update/failure.h"
#include "update/resource_cache.h"
#include "update/update_session.h"

namespace torvane::DirectHotUpdateManager {
namespace {

// A game run shares its frames with a running game, and so takes one file at a time.
constexpr size_t EntriesPerLoadingFrame = 25;

bool IsInPlace(const ResourceFile& file) { return MatchesSignedFile(GetLocalPath(file.RelativePath), file); }

}  // namespace

// Ends early when `visit` answers false.
Routine UpdateSession::ForEachIncluded(std::string title, std::function<bool(const ResourceFile&)> visit) {
    const std::vector<ResourceFile>& files = accepted->manifest.files;
    for (size_t index = 0; index < files.size(); ++index) {
        if (!Included(files[index].RelativePath)) continue;
        if (!visit(files[index])) co_return;
        if (gameId || index % EntriesPerLoadingFrame == 0) {
            ReportProgress(title, static_cast<float>(index) / static_cast<float>(files.size()));
            co_await NextFrame();
        }
    }
}

void UpdateSession::InvalidateForUpdate() const {
    try {
        ProductionResourceCache::Invalidate(Util::DataPath());
    } catch (const IOException& error) {
        throw UpdateFailure(Messages::CannotPrepare, error.what());
    }
}

// The files that have to be fetched.
Task<std::vector<ResourceFile>> UpdateSession::ScanLocalFiles() {
    const std::string title = "校验本地资源...";
    ReportProgress(title, 0);
    std::vector<ResourceFile> missing;
    co_await ForEachIncluded(title, [&](const ResourceFile& file) {
        if (!IsInPlace(file) && !TryReuseLegacyFile(file, origin.expectedAssetBundleTarget)) missing.push_back(file);
        return true;
    });
    co_return missing;
}

// Hashes every included file, whatever was known of it before. A damaged one fails the run, or gives false if a repair
// is allowed.
Task<bool> UpdateSession::VerifyResources(bool allowCommittedRepair) {
    const ResourceFile* damaged = nullptr;
    co_await ForEachIncluded("正在校验正式服资源…", [&](const ResourceFile& file) {
        if (!IsInPlace(file)) damaged = &file;
        return !damaged;
    });
    if (damaged) {
        try {
            if (!gameId) ProductionResourceCache::Invalidate(Util::DataPath());
        } catch (const IOException& error) {
            Log::Warning(error.what());
        }
        if (allowCommittedRepair) co_return false;
        throw UpdateFailure(Messages::Incomplete, "Production resource verification failed: " + damaged->RelativePath);
    }
    if (!HasLocalPlatformResources(origin.expectedAssetBundleTarget)) {
        throw UpdateFailure(Messages::WrongTargetAtCommit,
                            "Refusing to commit hot update because local AssetBundle target is not " +
                                origin.expectedAssetBundleTarget);
    }
    co_return true;
}

// The scripts are checked once more as they are read, so a file that changed since the verification cannot run. They
// are handed over only when the floor is safely stored.
void UpdateSession::TakeSnapshot(bool commit) {
    try {
        auto snapshot = IndexedLuaSourceSnapshot::Load(
            Util::DataPath(), std::bind_front(&SignedResourceRelease::MatchesBytes, &accepted->release));
        if (commit) {
            DeleteObsoleteLocalFiles(obsoleteLocalFiles);
            CleanupStalePackTemps(/*keep=*/nullptr);
            CommitManifest(*accepted, origin.expectedAssetBundleTarget);
        }
        accepted->release.Remember();
        Slot<Sessions>().verifiedLua = std::move(snapshot);
    } catch (const std::exception& error) {
        throw UpdateFailure(Messages::CannotCommit, KindOf(error));
    }
}

}  // namespace torvane::DirectHotUpdateManager

// The stages of a run that read the mirror: the scan before the transfers, and the verification and commit after them.
#include <deque>

#include "base/log.h"
#include "core/util_files.h"
#include "engine/scene/engine.h"
#include "lua/module_snapshot.h"
#include "update/failure.h"
#include "update/resource_cache.h"
#include "update/update_session.h"
#include "update/worker_wait.h"

namespace torvane::DirectHotUpdateManager {
namespace {

bool IsInPlace(const ResourceFile& file) { return MatchesSignedFile(GetLocalPath(file.RelativePath), file); }

// The mirror is committed by now; a record that outlives this is forgotten at the next start.
void ForgetRecordedPlacements() {
    try {
        ForgetPlacements();
    } catch (const IOException& error) {
        Log::Warning(error.what());
    }
}

}  // namespace

// The included files that fail `check`, which runs on other threads: hashing a large bundle would hold up a frame.
Task<std::vector<ResourceFile>> UpdateSession::FindFailing(std::string title,
                                                           std::function<bool(const ResourceFile&)> check) const {
    const std::vector<ResourceFile> files = IncludedFiles();
    std::deque<bool> passed(files.size());  // a vector's bits cannot be set side by side
    OnWorkers checks(files.size(), [&](size_t i) { passed[i] = check(files[i]); });
    do {
        ReportProgress(title, checks.Progress());
        co_await NextFrame();
    } while (!checks.IsOver());
    checks.RaiseFailure();

    std::vector<ResourceFile> failing;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!passed[i]) failing.push_back(files[i]);
    }
    co_return failing;
}

// What the run may place is written down before it places anything, and the mirror stops counting as committed.
void UpdateSession::InvalidateForUpdate(const Manifest& newer) const {
    try {
        RecordPlacements(newer);
        ProductionResourceCache::Invalidate(Util::DataPath());
    } catch (const IOException& error) {
        throw UpdateFailure(Messages::NamingTheStorage(Messages::CannotPrepare, error), error.what());
    }
}

// The files that have to be fetched.
Task<std::vector<ResourceFile>> UpdateSession::ScanLocalFiles() const {
    return FindFailing("校验本地资源...", [this](const ResourceFile& file) {
        return IsInPlace(file) || TryReuseLegacyFile(file, origin.expectedAssetBundleTarget);
    });
}

// Hashes every included file, whatever was known of it before. A damaged one fails the run, or gives false if a repair
// is allowed.
Task<bool> UpdateSession::VerifyResources(bool allowCommittedRepair) const {
    const auto damaged = co_await FindFailing("正在校验正式服资源…", IsInPlace);
    if (!damaged.empty()) {
        try {
            if (!gameId) ProductionResourceCache::Invalidate(Util::DataPath());
        } catch (const IOException& error) {
            Log::Warning(error.what());
        }
        if (allowCommittedRepair) co_return false;
        throw UpdateFailure(Messages::Incomplete,
                            "Production resource verification failed: " + damaged[0].RelativePath);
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
            DeletePartialFiles(accepted->manifest.files);
            CleanupStalePackTemps(/*keep=*/nullptr);
            CommitManifest(*accepted, origin.expectedAssetBundleTarget);
            ForgetRecordedPlacements();
        }
        accepted->release.Remember();
        Slot<Sessions>().verifiedLua = std::move(snapshot);
    } catch (const std::exception& error) {
        // The kind is what the release's log has always said; the message says which file was refused and why.
        throw UpdateFailure(Messages::NamingTheStorage(Messages::CannotCommit, error),
                            KindOf(error) + ": " + error.what());
    }
}

}  // namespace torvane::DirectHotUpdateManager

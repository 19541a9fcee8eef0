/*
 * Carries one run from start to finish. Run chooses between UpdateGame and UpdateMirror by whether
 * gameId is set, gathers what they throw into one failure, and then finishes, shows that failure
 * or begins rediscovery. The mirror path goes from discovery through acceptance, fetching and
 * verification to the commit; a game run starts with the release that its main run accepted. The
 * steps hand over their results through members, and runs see each other only through
 * Slot<Sessions>().
 */
#include "update/update_session.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>

#include "base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "ui/loading.h"
#include "update/download_plan.h"
#include "update/electronic_games.h"
#include "update/failure.h"

namespace torvane::DirectHotUpdateManager {

void UpdateSession::Start() {
    // shared_from_this() needs a session that a shared_ptr already owns. The slot is filled before
    // the routine starts, so the first step of the run already finds itself current.
    const auto self = Slot<Sessions>().currentSession = shared_from_this();
    routine = origin.host->StartRoutine(Run(self));
}

// `self` keeps the run alive for as long as its routine.
Routine UpdateSession::Run([[maybe_unused]] std::shared_ptr<UpdateSession> self) {
    // The outcome is carried out of the handlers because C++ allows no co_await inside a catch
    // block, and recovery has to wait.
    std::optional<UpdateFailure> failure;
    bool missingRelease = false;
    try {
        co_await (gameId ? UpdateGame() : UpdateMirror());
    } catch (const MissingRelease& error) {
        failure = error;
        missingRelease = !withdrawn;  // a recovery run does not recover again
    } catch (const UpdateFailure& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure.emplace(Messages::CannotSave,
                        fmt::format("Optional resource operation failed: {}: {}", KindOf(error), error.what()));
    }
    // Outside the guard: what the completion action raises is no failure of the update.
    if (!failure) co_return Finish();

    Log::Error(failure->what());
    if (missingRelease) {
        co_await RediscoverMissingRelease();
    } else {
        ShowFailure(failure->Message());
    }
}

// Calls itself at most once: the second pass has repairingCommittedCache set, skips the check for
// a committed release and so goes through the full fetch and commit.
Routine UpdateSession::UpdateMirror(bool repairingCommittedCache) {
    const std::string& target = origin.expectedAssetBundleTarget;
    if (!repairingCommittedCache) ReportProgress("检查资源更新...", 0);
    try {
        FinishForgettingPlacements(target);
    } catch (const IOException& error) {
        // Unfinished forgetting is only logged, and the update goes on.
        Log::Warning(error.what());
    }

    // Like the failure in Run, this flag moves the waiting out of the catch block.
    bool offline = false;
    try {
        accepted = std::make_shared<AcceptedRelease>(
            co_await AcceptRemoteRelease(co_await Discover(), origin.discoveryUrl, target));
    } catch (const ManifestFailure& error) {
        accepted = std::make_shared<AcceptedRelease>(
            AcceptCommittedRelease(HandleManifestFailure(error), origin.discoveryUrl, target));
        offline = true;
    }
    if (offline) {
        co_await VerifyResources();
        co_return TakeSnapshot(/*commit=*/false);
    }

    Loading::SetVersion("V " + accepted->manifest.version);
    if (!repairingCommittedCache && IsCommittedRelease(*accepted, target)) {
        // The one place where the answer of VerifyResources is read: false means that the
        // committed cache needs the repair pass.
        if (co_await VerifyResources(/*allowCommittedRepair=*/true)) co_return TakeSnapshot(/*commit=*/false);
        Log::Warning("Committed signed resource cache is incomplete; preparing verified repair.");
        co_return co_await UpdateMirror(/*repairingCommittedCache=*/true);
    }

    obsoleteLocalFiles = ObsoletePaths(accepted->manifest, target);
    InvalidateForUpdate(accepted->manifest);
    // The other obsolete files wait for the commit. These would keep the new ones out for good.
    DeleteObsoleteLocalFiles(PathsInTheWay(obsoleteLocalFiles, accepted->manifest));
    co_await FetchMissingFiles();
    co_await VerifyResources();
    // Reached only when fetching and verification have raised nothing, so a run that breaks off
    // earlier commits nothing here.
    TakeSnapshot(/*commit=*/true);
}

Routine UpdateSession::UpdateGame() {
    if (!withdrawn) {
        co_await FetchMissingFiles();
        co_await VerifyResources();
        co_return;
    }
    // Scripts of the withdrawn release are running, so nothing of a newer one may be fetched before the next start.
    ReportProgress("正在检查资源版本…", 0);
    try {
        co_await Discover();
    } catch (const ManifestFailure& error) {
        HandleManifestFailure(error);
    }
}

Task<BoundRelease> UpdateSession::Discover() {
    BoundRelease found = co_await LoadManifest(origin.discoveryUrl, origin.expectedAssetBundleTarget);
    // Comes before the mark is set: a release refused here raises, and `discovered` keeps its
    // former value.
    if (withdrawn) RequireNewerThanWithdrawn(found);
    discovered = {found.manifest.hash, found.release.Sequence()};
    co_return found;
}

Routine UpdateSession::FetchMissingFiles() {
    std::vector<ResourceFile> missing = co_await ScanLocalFiles();
    if (missing.empty()) co_return;
    const auto packable = gameId ? std::vector<ResourceFile>() : IncludedFiles();
    // The plan calls back through a bare `this`. That holds because the plan lives in this
    // routine, while Run's `self` keeps the session alive.
    DownloadPlan plan(*origin.host, *accepted, std::move(missing),
                      std::bind_front(&UpdateSession::ReportProgress, this));
    co_await plan.Run(packable);
}

void UpdateSession::Finish() {
    Sessions& sessions = Slot<Sessions>();
    if (gameId && withdrawn) {
        sessions.currentSession = nullptr;
        return ElectronicGameResources::RequireUpdate(*gameId);
    }
    // Only a main run needs verifiedLua; both kinds need local resources for the target. On
    // refusal the session stays current.
    if ((!gameId && !sessions.verifiedLua) || !HasLocalPlatformResources(origin.expectedAssetBundleTarget)) {
        Log::Error("Refusing to finish hot update because local AssetBundle target is not " +
                   origin.expectedAssetBundleTarget);
        return ShowFailure(Messages::WrongTargetAtFinish);
    }
    // Cleared before any callback below, since StartGameRun refuses while a session is current.
    sessions.currentSession = nullptr;
    if (gameId) return ElectronicGameResources::Complete(*gameId, true, "");

    sessions.committedSession = shared_from_this();
    // The callback shares ownership of this session, so it may outlive its time as the committed
    // one. StartGameRun then returns false.
    ElectronicGameResources::Configure(accepted->electronicCatalog,
                                       std::bind_front(&UpdateSession::StartGameRun, shared_from_this()));
    ReportProgress("资源更新完成", 1);
    origin.completeHandler();
}

bool UpdateSession::StartGameRun(const std::string& id) const {
    const Sessions& sessions = Slot<Sessions>();
    // One run at a time, and only from the main run that finished last.
    if (sessions.currentSession || sessions.committedSession.get() != this) return false;
    if (!origin.host || !origin.host->GetSceneObject().ActiveInHierarchy()) return false;

    const auto& game = accepted->electronicCatalog.Get(id);
    const auto run = std::make_shared<UpdateSession>(origin);
    run->gameId = id;
    run->gameFiles.insert(game.files.begin(), game.files.end());
    run->gameFiles.insert(game.dependencies.begin(), game.dependencies.end());
    run->accepted = accepted;
    // Set by hand, because a game run calls Discover only when its release was withdrawn.
    run->discovered = {accepted->manifest.hash, accepted->release.Sequence()};
    run->Start();
    return true;
}

// Keeps the order of the manifest. A main run leaves optional files out; a game run takes its own
// files and their dependencies, and a path in both lists counts once.
std::vector<ResourceFile> UpdateSession::IncludedFiles() const {
    std::vector<ResourceFile> included;
    std::ranges::copy_if(accepted->manifest.files, std::back_inserter(included), [&](const ResourceFile& file) {
        return gameId ? gameFiles.contains(file.RelativePath)
                      : !accepted->electronicCatalog.IsOptional(file.RelativePath);
    });
    return included;
}

void UpdateSession::ReportProgress(const std::string& message, float progress) const {
    if (gameId) {
        ElectronicGameResources::Progress(*gameId, progress, message);
    } else {
        Loading::SetTitleAndProgress(message, progress);
    }
}

}  // namespace torvane::DirectHotUpdateManager

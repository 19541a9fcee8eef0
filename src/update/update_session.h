#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/action.h"
#include "engine/scene/component.h"
#include "update/discovery.h"

namespace torvane {
class LuaModuleSnapshot;
}

namespace torvane::DirectHotUpdateManager {

class ManifestFailure;

// One run of the hot update, as one routine of its host. Stopping that routine unwinds all that the run has in flight.
//
// - A main run brings the mirror to the server's release, or falls back on the committed one.
// - A game run fetches one optional game of the release that a main run has finished with. It commits nothing.
// - A recovery run takes over from a run whose release was withdrawn, and needs a newer one.
//
// Main thread only.
class UpdateSession : public std::enable_shared_from_this<UpdateSession> {
public:
    // What a run passes on to those that follow from it.
    struct Origin {
        Ref<Component> host;
        Action<> completeHandler;
        std::string discoveryUrl;
        std::string expectedAssetBundleTarget;
    };

    // A main run.
    explicit UpdateSession(Origin origin) : origin(std::move(origin)) {}

    // Makes this the current run and begins it.
    void Start();
    // The run never reports, commits or finishes after this.
    void Cancel() { routine.Stop(); }

private:
    struct ReleaseMark {
        std::string manifestHash;
        int64_t sequence;
    };

    // The course of a run: update_session.cpp.
    Routine Run(std::shared_ptr<UpdateSession> self);
    Routine UpdateMirror(bool repairingCommittedCache = false);
    Routine UpdateGame();
    Task<BoundRelease> Discover();
    Routine FetchMissingFiles();
    void Finish();
    bool StartGameRun(const std::string& id) const;
    std::vector<ResourceFile> IncludedFiles() const;
    void ReportProgress(const std::string& message, float progress) const;

    // Scan, verification and commit: session_verification.cpp.
    Task<std::vector<ResourceFile>> FindFailing(std::string title,
                                                std::function<bool(const ResourceFile&)> check) const;
    Task<std::vector<ResourceFile>> ScanLocalFiles() const;
    Task<bool> VerifyResources(bool allowCommittedRepair = false) const;
    void InvalidateForUpdate(const Manifest& newer) const;
    void TakeSnapshot(bool commit);

    // Failure, the offline start and recovery: session_failure.cpp.
    BoundRelease HandleManifestFailure(const ManifestFailure& failure) const;
    void RequireNewerThanWithdrawn(const BoundRelease& found) const;
    Routine RediscoverMissingRelease();
    void ShowFailure(std::string_view message);

    const Origin origin;
    RoutineHandle routine;
    std::optional<std::string> gameId;      // the game that this run, or the one it recovers from, is for
    std::optional<ReleaseMark> withdrawn;   // set in a recovery run
    std::optional<ReleaseMark> discovered;  // the release being worked on, from the moment it is known
    std::shared_ptr<const AcceptedRelease> accepted;
    std::unordered_set<std::string> gameFiles;
    std::vector<std::string> obsoleteLocalFiles;
};

// `Slot<Sessions>()`.
struct Sessions {
    std::shared_ptr<UpdateSession> currentSession;    // a failed main run stays here until it is retried
    std::shared_ptr<UpdateSession> committedSession;  // the finished main run that game runs follow from
    std::shared_ptr<LuaModuleSnapshot> verifiedLua;
};

}  // namespace torvane::DirectHotUpdateManager

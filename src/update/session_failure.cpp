// What becomes of a run that cannot go on: the offline start, the search for a newer release, or an offer to retry.
#include "base/files.h"
#include "base/log.h"
#include "engine/scene/engine.h"
#include "ui/tips.h"
#include "update/electronic_games.h"
#include "update/failure.h"
#include "update/hot_update.h"
#include "update/update_session.h"

namespace torvane::DirectHotUpdateManager {

std::string_view Messages::NamingTheStorage(std::string_view message, const std::exception& error) {
    switch (Files::StorageFaultOf(error)) {
        case Files::StorageFault::Full:
            return StorageFull;
        case Files::StorageFault::Unwritable:
            return StorageUnwritable;
        case Files::StorageFault::Other:
            break;
    }
    return message;
}

// The committed release, to start from instead. A recovery run has none: it is only there to find a newer one.
BoundRelease UpdateSession::HandleManifestFailure(const ManifestFailure& failure) const {
    const std::string error = failure.what();
    Log::Error("Hot update manifest request failed: " + error);
    if (!failure.Reason().empty()) Log::Warning(failure.Reason());
    if (withdrawn) throw UpdateFailure(Messages::CannotCheckForNewer, error);
    auto committed = TryReadCommittedRelease(origin.expectedAssetBundleTarget);
    if (!committed) {
        throw UpdateFailure(Messages::NothingToStartFrom,
                            "Hot update manifest request failed without usable local resources: " + error);
    }
    return std::move(*committed);
}

void UpdateSession::RequireNewerThanWithdrawn(const BoundRelease& found) const {
    if (found.manifest.hash == withdrawn->manifestHash || found.release.Sequence() <= withdrawn->sequence) {
        throw UpdateFailure(Messages::ReleaseWithdrawn, "Missing resource without a newer signed release");
    }
}

Routine UpdateSession::RediscoverMissingRelease() {
    co_await NextFrame();
    const auto recovery = std::make_shared<UpdateSession>(origin);
    recovery->withdrawn = discovered;
    recovery->gameId = gameId;
    recovery->Start();
}

void UpdateSession::ShowFailure(std::string_view message) {
    if (gameId) {
        Slot<Sessions>().currentSession = nullptr;
        return ElectronicGameResources::Complete(*gameId, false, std::string(message));
    }
    UpdateTip::TipNet(std::string(message), [self = shared_from_this(), message] {
        if (Slot<Sessions>().currentSession != self) return;
        // No run can start while the configuration has expired. The offer comes back, or the player could only wait.
        if (!Log::Guard([&] { DirectHotUpdateManager::Start(*self->origin.host); })) self->ShowFailure(message);
    });
}

}  // namespace torvane::DirectHotUpdateManager

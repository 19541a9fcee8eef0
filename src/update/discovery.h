// Finding out from the server which release is the current one. Nothing here touches the mirror. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/routine.h"
#include "update/electronic_catalog.h"
#include "update/mirror.h"
#include "update/resource_request.h"

namespace torvane::DirectHotUpdateManager {

// A release that a run may bring the mirror to.
struct AcceptedRelease : BoundRelease {
    ReleaseFolder folder;
    ElectronicResourceCatalog electronicCatalog;
};

// The release that `discoveryUrl` names, verified, with its manifest. ManifestFailure when there is no such release.
Task<BoundRelease> LoadManifest(std::string discoveryUrl, std::string expectedTarget);

// Adds the catalog from the release's own folder and checks what the bundles there were built for. ManifestFailure
// when that is not `expectedTarget`; UpdateFailure without a sound catalog; MissingRelease when the folder is gone.
Task<AcceptedRelease> AcceptRemoteRelease(BoundRelease bound, std::string discoveryUrl, std::string expectedTarget);

// The same for the committed release, with the mirror's own catalog.
AcceptedRelease AcceptCommittedRelease(BoundRelease bound, std::string_view discoveryUrl,
                                       std::string_view expectedTarget);

}  // namespace torvane::DirectHotUpdateManager

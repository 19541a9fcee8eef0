#pragma once

#include "update/placements.h"
#include "update/resource_request.h"

namespace torvane::DirectHotUpdateManager {

// For each file and each indexed pack.
inline constexpr int MaxDownloadAttempts = 3;

// Brings one file into the mirror, going on from what an earlier attempt or run has left of it. Its place changes only
// once the whole file has matched its signed digest, through `placements`.
//
// MissingRelease when the server no longer has it, UpdateFailure when the attempts are spent, IOException when it
// cannot be stored.
Routine DownloadFile(ResourceFile file, const ReleaseFolder& folder, DownloadProgress& progress,
                     Placements& placements);

}  // namespace torvane::DirectHotUpdateManager

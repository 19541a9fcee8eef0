// Fetching one pack and taking its files out. Nothing that is wrong with a pack raises: each routine answers with the
// files that it could not deliver.
#pragma once

#include <optional>
#include <vector>

#include "update/pack_index.h"
#include "update/placements.h"
#include "update/resource_request.h"

namespace torvane::DirectHotUpdateManager {

// The files that a pack delivers go to their places through `placements`.
//
// A pack of an index, in up to three attempts. If the routine is stopped, what has arrived stays for the next run.
Task<std::vector<ResourceFile>> DownloadParallelSmallFilePack(SmallFilePackDescriptor pack, const Manifest& manifest,
                                                              const ReleaseFolder& folder, DownloadProgress& progress,
                                                              Placements& placements);

// The one pack of older servers, in one attempt: without an index, neither its length nor its digest is known. The
// answer is nothing when the pack as a whole was of no use.
Task<std::optional<std::vector<ResourceFile>>> DownloadLegacySmallFilePack(std::vector<ResourceFile> files,
                                                                           const Manifest& manifest,
                                                                           const ReleaseFolder& folder,
                                                                           DownloadProgress& progress,
                                                                           Placements& placements);

}  // namespace torvane::DirectHotUpdateManager

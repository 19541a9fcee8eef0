// The commit receipt: the last file that an update writes. Without a receipt that matches the committed manifest, a
// mirror counts as unfinished, whatever files it holds.
#pragma once

#include <string_view>

namespace torvane::ProductionResourceCache {

inline constexpr std::string_view ManifestName = "hot_update_manifest.txt";
inline constexpr std::string_view ReceiptName = "torvane-production-resources.complete";

// `target` is the asset-bundle build target. A mirror that cannot be read is not committed.
bool IsCommitted(std::string_view root, std::string_view target);

// IOException when the manifest file in `root` is not `manifest`.
void Commit(std::string_view root, std::string_view target, std::string_view manifest);

void Invalidate(std::string_view root);

}  // namespace torvane::ProductionResourceCache

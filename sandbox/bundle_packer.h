#pragma once

#include <string>

namespace torvane::sandbox {

// Packs each folder below `sources` that holds files into a bundle below `target`: "ui/lobby/" becomes
// "ui/lobby.assetbundle". It writes the manifest bundle too, in which a bundle depends on those that its documents
// refer to. The same input gives the same bytes.
void PackBundles(const std::string& sources, const std::string& target);

}  // namespace torvane::sandbox

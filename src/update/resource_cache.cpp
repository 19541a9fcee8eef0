#include "update/resource_cache.h"

#include <fmt/core.h>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "update/signed_release.h"

namespace torvane::ProductionResourceCache {
namespace {

constexpr uint64_t MaxReceiptBytes = 256;

std::string Receipt(std::string_view target, std::string_view manifest) {
    return fmt::format("torvane-production\n{}\n{}", target, ToBase64(Sha256(AsBytes(manifest))));
}

std::string ReadManifest(std::string_view root) {
    return Files::ReadText(Files::Combine(root, ManifestName), SignedResourceRelease::MaxManifestBytes);
}

}  // namespace

bool IsCommitted(std::string_view root, std::string_view target) {
    try {
        const std::string receipt = Files::ReadText(Files::Combine(root, ReceiptName), MaxReceiptBytes);
        return receipt == Receipt(target, ReadManifest(root));
    } catch (const IOException&) {
        return false;
    }
}

void Commit(std::string_view root, std::string_view target, std::string_view manifest) {
    if (ReadManifest(root) != manifest) throw IOException("Production resource manifest changed before commit");
    Invalidate(root);
    Files::Replace(Files::Combine(root, ReceiptName), Receipt(target, manifest));
}

// Durable before anything is placed: a file system that keeps each file apart could otherwise keep a placed file and
// bring the receipt back beside it.
void Invalidate(std::string_view root) {
    Files::Delete(Files::Combine(root, ReceiptName));
    if (Files::FolderExists(root)) Files::SyncFolder(root);
}

}  // namespace torvane::ProductionResourceCache

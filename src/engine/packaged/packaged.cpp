/*
 * Looks packaged files up by their exact path.
 */
#include "engine/packaged/packaged.h"

#include <algorithm>
#include <string>

#include "base/errors.h"

namespace torvane::Packaged {

std::optional<ByteView> Find(std::string_view path) {
    const auto files = Files();
    // The binary search relies on `Files()` being sorted by path. It stops at the first path not
    // below the wanted one, hence the comparison after it.
    const auto found = std::ranges::lower_bound(files, path, {}, &File::path);
    if (found == files.end() || found->path != path) return std::nullopt;
    return AsBytes(found->content);
}

std::string_view Text(std::string_view path) {
    const auto content = Find(path);
    if (!content) throw IOException("No file is packaged as " + std::string(path));
    return AsText(*content);
}

}  // namespace torvane::Packaged

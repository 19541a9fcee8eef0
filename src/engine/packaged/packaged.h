// The files that are built into the program: all of resources/, and the pictures that resources/painter draws during
// the build. A path is relative to resources/ and has its extension, as in "pk/0.png". Any thread may call.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/bytes.h"

namespace torvane::Packaged {

struct File {
    std::string_view path;
    std::string_view content;
};

// Sorted by path. The views are good for as long as the program runs.
std::span<const File> Files();

std::optional<ByteView> Find(std::string_view path);
// For a file that the program cannot do without: IOException when there is none.
std::string_view Text(std::string_view path);

}  // namespace torvane::Packaged

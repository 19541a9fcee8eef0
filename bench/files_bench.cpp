// The sweep of temporaries that every start makes of the persistent folder, which a script may fill with folders.
#include <stdlib.h>

#include <filesystem>

#include "base/errors.h"
#include "base/files.h"
#include "bench.h"

namespace torvane::bench {
namespace {

constexpr int Folders = 2000;

class TreeFolder {
public:
    TreeFolder() : path(std::filesystem::temp_directory_path() / "torvane-bench-XXXXXX") {
        if (!mkdtemp(path.data())) throw IOException("Cannot create " + path);
    }
    ~TreeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string path;
};

}  // namespace

// Depth costs nothing more than breadth: no path is built and no descriptor held for each level.
TORVANE_BENCH(Sweep) {
    const TreeFolder deep, flat;
    std::string folder = deep.path;
    for (int level = 0; level < Folders; ++level) folder += "/d";
    Files::CreateFolder(folder);
    for (int i = 0; i < Folders; ++i) Files::CreateFolder(flat.path + "/d" + std::to_string(i));

    Compare(
        "start-up sweep of 2,000 folders one in another / side by side", [&] { Files::DeleteTemporaries(deep.path); },
        [&] { Files::DeleteTemporaries(flat.path); }, AtMost(2));
}

}  // namespace torvane::bench

// The sweep of temporaries that every start makes of the persistent folder, which a script may fill with folders.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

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
    // Deeper than a path can name, so it is gone down one level at a time.
    ~TreeFolder() { std::system(("rm -rf '" + path + "'").c_str()); }

    // `count` folders, each in the one before.
    void MakeChain(int count) const {
        int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < count && descriptor >= 0; ++level) {
            mkdirat(descriptor, "d", 0700);
            close(std::exchange(descriptor, openat(descriptor, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
        }
        if (descriptor < 0) throw IOException("Cannot make a chain of folders in " + path);
        close(descriptor);
    }

    std::string path;
};

}  // namespace

// Depth costs nothing more than breadth: no path is built and no descriptor held for each level.
TORVANE_BENCH(Sweep) {
    const TreeFolder deep, flat;
    deep.MakeChain(Folders);
    for (int i = 0; i < Folders; ++i) Files::CreateFolder(flat.path + "/d" + std::to_string(i));

    Compare(
        "start-up sweep of 2,000 folders one in another / side by side", [&] { Files::DeleteTemporaries(deep.path); },
        [&] { Files::DeleteTemporaries(flat.path); }, AtMost(2));
}

}  // namespace torvane::bench

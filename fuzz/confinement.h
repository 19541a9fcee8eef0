#pragma once

#include <string>
#include <string_view>

namespace torvane::fuzz {

struct Folders {
    // The target's folder, which lasts from run to run.
    std::string home;
    // This process's own, made empty. It lies in the system's shared memory where there is one: an engine that starts
    // at every input writes, syncs and deletes its files there at no cost to the disk, which is shared with whatever
    // else runs. Otherwise it lies in the home folder.
    std::string scratch;
};

// Scripts may delete and replace files, so no target runs with more rights than it needs. This gives up root, makes the
// target's folder below the temporary folder, or takes the one given, and a scratch folder. Where the kernel has
// Landlock, nothing outside those two can be changed from then on, by this process or those it starts, and no TCP
// connection can be made. Call it before any thread starts.
Folders Confine(std::string_view target, std::string given = {});

}  // namespace torvane::fuzz

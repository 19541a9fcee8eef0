#pragma once

#include <string>
#include <string_view>

namespace torvane::fuzz {

// Scripts may delete and replace files, so no target runs with more rights than it needs. This gives up root, makes the
// target's folder below the temporary folder, or takes the one given, and returns it. Where the kernel has Landlock,
// nothing outside that folder can be changed from then on, by this process or those it starts, and no TCP connection
// can be made. Call it before any thread starts.
std::string Confine(std::string_view target, std::string given = {});

}  // namespace torvane::fuzz

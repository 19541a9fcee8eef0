// A phone for the desk. It stands in for the app's Java or iOS layer and the outside SDKs, so that a script author can
// try every flow: it answers later and from another thread, as a phone does, and its answers are plainly made up. It
// logs each call by name alone, and keeps its files in one folder of the persistent data folder.
#pragma once

#include <string_view>

namespace torvane {

inline constexpr std::string_view SimulatedPhoneFolder = "simulated-phone";

// Installs the simulation of the running engine's platform; on a desktop, nothing. Main thread, before the first frame.
void SimulatePhone();

}  // namespace torvane

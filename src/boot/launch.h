// The start of the process, shared by `torvane` and the programs that drive it.
#pragma once

#include <functional>

#include "boot/command_line.h"

namespace torvane {

// Runs the application until it quits: the engine, its devices, the wiring and the start scene. `onLoaded` is called
// once all that stands, before the first frame. The exit code: 1 when a run without a window ended as the game could
// not start, else 0.
int Launch(const CommandLine& line, const std::function<void()>& onLoaded = {});

// The exit code of a program with `torvane`'s command line: what `run` gives for it, or 1 when that raises.
int Main(int argc, char** argv, const std::function<int(const CommandLine&)>& run);

}  // namespace torvane

// The older start path: copies the files packaged in the app into `Util::DataPath` before the first start. The signed
// hot update has taken its place, and no start chain calls it. Main thread only.
#pragma once

#include "base/action.h"

namespace torvane::UpdateManager {

// Runs once the local copy is usable.
Action<>& UpdateCompleteHandler();

// Copies what the packaged "files.txt" lists and the local copy lacks. A failure ends in a tip whose confirm quits.
void Start();

}  // namespace torvane::UpdateManager

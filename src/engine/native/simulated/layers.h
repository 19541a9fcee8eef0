// The two halves of the simulated phone. In both, a call that is not listed is logged and has no answer.
#pragma once

#include <string>

#include "engine/native/value.h"

namespace torvane {

void SimulateAndroidLayer();
void SimulateIosLayer();

// The text at `index`, or "" for null.
inline std::string TextArgument(NativeArguments arguments, size_t index = 0) {
    return index < arguments.size() && !arguments[index].IsNull() ? arguments[index].As<std::string>() : "";
}

}  // namespace torvane

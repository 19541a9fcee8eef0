// The engine's shared generator, for play and effects; never for secrets. Main thread only.
#pragma once

namespace torvane::Random {

// From `min` up to but not including `max`; `min` when that range is empty.
int Range(int min, int max);
// Between the two, in either order, both included.
float Range(float min, float max);

}  // namespace torvane::Random

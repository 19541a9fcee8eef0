#pragma once

#include "pictures.h"

namespace torvane {

// These name each picture by its path among the bundles' sources.
void PaintStickers(Gallery& gallery);
void PaintTable(Gallery& gallery);

}  // namespace torvane

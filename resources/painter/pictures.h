// The packaged pictures. Each function here is called from main.cpp.
#pragma once

#include <map>
#include <string>

#include "painter.h"

namespace torvane {

// By packaged path, without ".png".
using Gallery = std::map<std::string, Picture>;

void PaintCards(Gallery& gallery);
void PaintEffects(Gallery& gallery);
void PaintStart(Gallery& gallery);
void PaintEmoji(Gallery& gallery);

}  // namespace torvane

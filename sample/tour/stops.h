#pragma once

#include "player.h"

namespace torvane::tour {

// Plays the sample from the first frame to its last screen, naming each stop on standard output. Visits count from 1,
// which starts from an empty data folder; a later one expects what the one before left behind. It raises at the first
// thing that is not as it should be.
Routine VisitEveryStop(Player player, int visit);

}  // namespace torvane::tour

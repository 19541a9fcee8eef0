/*
 * Draws random numbers from one lazily shared Mersenne Twister, seeded from the random device.
 */
#include "engine/scene/random.h"

#include <cmath>
#include <random>

#include "engine/scene/engine.h"

namespace torvane::Random {
namespace {

struct Generator {
    std::mt19937 bits{std::random_device()()};
};

}  // namespace

int Range(int min, int max) {
    // The distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    return max <= min ? min : std::uniform_int_distribution(min, max - 1)(Slot<Generator>().bits);
}

float Range(float min, float max) {
    // The draw stays below 1, but rounding to float can still reach `max`.
    return static_cast<float>(std::lerp(min, max, std::uniform_real_distribution<double>()(Slot<Generator>().bits)));
}

}  // namespace torvane::Random

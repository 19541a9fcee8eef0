#pragma once

#include <algorithm>
#include <vector>

#include "engine/render/color.h"
#include "engine/scene/fields.h"

namespace torvane {

// A value that runs straight from key to key, and rests before the first and after the last. The keys are in the order
// of their times.
template <class T>
struct Keyframes {
    struct Key {
        float time = 0;
        T value;

        void Describe(Fields& fields) {
            fields("time", time);
            fields("value", value);
        }
    };

    // There must be a key.
    T Evaluate(float time) const {
        const auto next = std::ranges::find_if(keys, [&](const Key& key) { return key.time > time; });
        if (next == keys.begin()) return next->value;
        if (next == keys.end()) return keys.back().value;
        const Key& last = *std::prev(next);
        const float t = (time - last.time) / (next->time - last.time);
        if constexpr (std::is_same_v<T, Color>) {
            return Lerp(last.value, next->value, t);
        } else {
            return last.value + (next->value - last.value) * t;
        }
    }

    std::vector<Key> keys;
};

using ColorGradient = Keyframes<Color>;

}  // namespace torvane

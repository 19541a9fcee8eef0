// `Util`: the filter for sensitive words.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/text.h"
#include "chat/filter_key_words.h"

namespace torvane::Util {

inline bool FindFilterKeyWord(std::string_view text) { return !FilterKeyWords::FindKeyWord(text).empty(); }

// Masks the words with the first character of `symbol`.
inline std::string FilterKeyWordReplace(std::string_view text, std::string_view symbol) {
    if (symbol.empty()) throw ArgumentException("The symbol must not be empty");
    return FilterKeyWords::Replace(text, ToCodePoints(symbol).front());
}

}  // namespace torvane::Util

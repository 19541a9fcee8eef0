// The filter for sensitive words. It sees through full-width forms, upper case, traditional characters and ASCII
// punctuation inside a word. Offsets and lengths count UTF-16 units. Main thread only.
//
// Before the first `Init`, everything else raises InvalidOperationException.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane::FilterKeyWords {

using ReplaceDelegate = std::function<std::string(const std::string& word, int offset, int length)>;

// `words` is the list, joined with "$". Only the first call's list counts, but each call reads the scripts'
// FBWords.TraditionalChinese and FBWords.SimplifiedChinese anew. ArgumentException, with nothing changed, when the
// first of those repeats a character or the second is shorter.
void Init(std::string_view words);

// The matches as the text spells them, each spelling once, in their order.
std::vector<std::string> FindKeyWord(std::string_view text);
// The same, after whether there is any.
std::pair<bool, std::vector<std::string>> Find(std::string_view text);

// The text with `symbol` in place of each unit of each match.
std::string Replace(std::string_view text, char32_t symbol);
// The text with what `replaceAction` returns in place of each match. The offsets are those of the given text.
std::string Replace(std::string_view text, const ReplaceDelegate& replaceAction);

}  // namespace torvane::FilterKeyWords

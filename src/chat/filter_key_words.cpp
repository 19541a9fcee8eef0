/*
 * Finds listed words in a text, or replaces them, by scanning a normalised UTF-16 copy with a
 * trie. Init fills the shared Filter slot: first the character map, then the trie, whose words
 * pass through that same map. Searches and replacements both go through Scan, and use its offsets
 * to cut the matches out of the untranslated text.
 */
#include "chat/filter_key_words.h"

#include <numeric>
#include <optional>
#include <unordered_set>

#include "base/errors.h"
#include "base/text.h"
#include "chat/word_trie.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"

namespace torvane::FilterKeyWords {
namespace {

// For each UTF-16 unit, the one that it is matched as.
using CharacterMap = std::vector<char16_t>;

struct Filter {
    CharacterMap characters;
    // Empty until the first Init has succeeded, which is how Scan tells whether the filter is
    // ready.
    std::optional<WordTrie> trie;
};

std::u16string ScriptText(const char* function) {
    const LuaValues results = Util::CallMethod("FBWords", function);
    return results.empty() ? u"" : ToUtf16(results[0].AsString().value_or(""));
}

CharacterMap MapCharacters(std::u16string_view traditional, std::u16string_view simplified) {
    if (simplified.size() < traditional.size()) {
        throw ArgumentOutOfRangeException("FBWords.SimplifiedChinese is shorter than FBWords.TraditionalChinese");
    }
    // With a repeat, the later pair would silently overwrite the earlier one in the map.
    if (std::unordered_set(traditional.begin(), traditional.end()).size() < traditional.size()) {
        throw ArgumentException("FBWords.TraditionalChinese holds a character twice");
    }
    // One entry for every char16_t value, so a lookup needs no range check.
    CharacterMap map(0x10000);
    std::iota(map.begin(), map.end(), 0);
    for (char16_t c = 'A'; c <= 'Z'; ++c) map[c] = c - 'A' + 'a';
    // Has to follow the upper-case loop, whose result it picks up: 0xFF21 leads to 0x41, 'A',
    // which already maps to 'a'.
    for (char16_t fullWidth = 0xFF01; fullWidth <= 0xFF5E; ++fullWidth) map[fullWidth] = map[fullWidth - 0xFEE0];
    for (size_t i = 0; i < traditional.size(); ++i) {
        if (traditional[i] >= 0x4E01 && traditional[i] <= 0x9FFE) map[traditional[i]] = simplified[i];
    }
    return map;
}

// No unit moves, so a match in the result has the same place in the text.
std::u16string Translation(std::u16string text) {
    const CharacterMap& map = Slot<Filter>().characters;
    for (char16_t& c : text) c = map[c];
    return text;
}

std::vector<WordTrie::Match> Scan(const std::u16string& text) {
    const auto& trie = Slot<Filter>().trie;
    // Tested before Translation, since the map is still empty then and indexing it would be out of
    // bounds.
    if (!trie) throw InvalidOperationException("未初始化");
    return trie->Scan(Translation(text));
}

}  // namespace

void Init(std::string_view words) {
    const std::u16string traditional = ScriptText("TraditionalChinese");
    const std::u16string simplified = ScriptText("SimplifiedChinese");
    Filter& filter = Slot<Filter>();
    // MapCharacters throws before the assignment, so a failed call keeps the old map. The words
    // below need the new one in place.
    filter.characters = MapCharacters(traditional, simplified);
    if (filter.trie) return;

    std::vector<std::u16string> list;
    for (const std::string_view word : Split(words, "$")) list.push_back(Translation(ToUtf16(word)));
    filter.trie.emplace(std::move(list));
}

std::vector<std::string> FindKeyWord(std::string_view text) {
    const std::u16string units = ToUtf16(text);
    std::vector<std::string> words;
    std::unordered_set<std::u16string_view> seen;
    for (const auto [start, length] : Scan(units)) {
        const std::u16string_view word(&units[start], length);
        // Compares original spellings, so "Bad" and "bad" are both returned even where they match
        // the same word.
        if (seen.insert(word).second) words.push_back(FromUtf16(word));
    }
    return words;
}

std::pair<bool, std::vector<std::string>> Find(std::string_view text) {
    auto words = FindKeyWord(text);
    // Read before the list is moved away.
    const bool found = !words.empty();
    return {found, std::move(words)};
}

std::string Replace(std::string_view text, char32_t symbol) {
    return Replace(
        text, [symbol](const std::string&, int, int length) { return FromCodePoints(std::u32string(length, symbol)); });
}

std::string Replace(std::string_view text, const ReplaceDelegate& replaceAction) {
    if (!replaceAction) throw ArgumentNullException("replaceAction");
    const std::u16string units = ToUtf16(text);
    const std::u16string_view all = units;
    std::string result;
    size_t copied = 0;
    for (const auto [start, length] : Scan(units)) {
        // Relies on matches in ascending order without overlap. For ten units with a match at 4 of
        // length 3, this copies units 0 to 3, copied becomes 7, and the return adds 7 to 9.
        result += FromUtf16(all.substr(copied, start - copied));
        result +=
            replaceAction(FromUtf16(all.substr(start, length)), static_cast<int>(start), static_cast<int>(length));
        copied = start + length;
    }
    return result + FromUtf16(all.substr(copied));
}

}  // namespace torvane::FilterKeyWords

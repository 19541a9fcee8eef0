#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// A fixed set of words, and the search for them in a text. The search's cost hardly grows with the number of words.
class WordTrie {
public:
    struct Match {
        size_t start;
        size_t length;
    };

    // The skip characters in a word are dropped; what is then empty or repeated is ignored.
    explicit WordTrie(std::vector<std::u16string> words);

    // The ASCII characters other than letters and digits, which a match may hold between those of its word.
    static bool IsSkip(char16_t c);

    // The matches from left to right. At each place the search follows the text as far as any word does, and does not
    // fall back to a shorter word that it passed on the way.
    std::vector<Match> Scan(std::u16string_view text) const;

private:
    // A node's children are neighbours in `nodes`, ordered by their characters.
    struct FilterKeyWordsNode {
        uint32_t firstChild = 0;
        uint32_t childCount = 0;
        bool IsEnd = false;
    };
    static constexpr uint32_t None = 0;  // the root, which is nobody's child

    uint32_t Child(uint32_t node, char16_t c) const;

    std::vector<FilterKeyWordsNode> nodes;
    std::u16string characters;           // the one that leads to each node
    std::vector<uint32_t> firstLetters;  // the root's child for every character
};

}  // namespace torvane

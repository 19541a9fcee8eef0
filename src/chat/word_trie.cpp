/*
 * Builds a trie of words in flat arrays and searches a UTF-16 text with it from left to right. The
 * constructor numbers the nodes breadth first, which puts the children of a node in one sorted
 * block that Child can search by halves. Scan finds a word's first character through a direct
 * table and follows the later ones through Child.
 */
#include "chat/word_trie.h"

#include <algorithm>

namespace torvane {

WordTrie::WordTrie(std::vector<std::u16string> words) : nodes(1), characters(1, 0), firstLetters(0x10000, None) {
    // The search passes over them in a text, so it must in a word too.
    for (std::u16string& word : words) std::erase_if(word, IsSkip);
    // An empty word would mark the root as an end, and Scan relies on the root not being one.
    std::erase(words, u"");
    std::sort(words.begin(), words.end());

    // Once sorted, the words that pass through a node are a range. Going breadth first keeps children together.
    struct Range {
        size_t first, end, depth;
    };
    // This list is also the queue: ranges[i] holds the words that pass through nodes[i], so both
    // must grow together.
    std::vector<Range> ranges{{0, words.size(), 0}};
    for (size_t node = 0; node < ranges.size(); ++node) {
        // Copied, because the push_back below may move the elements of `ranges`.
        auto [word, end, depth] = ranges[node];
        // Words that end at this node sort before longer ones, and repeated words are used up here
        // together.
        for (; word < end && words[word].size() == depth; ++word) nodes[node].IsEnd = true;
        nodes[node].firstChild = static_cast<uint32_t>(nodes.size());
        while (word < end) {
            const size_t first = word;
            const char16_t c = words[first][depth];
            while (word < end && words[word][depth] == c) ++word;
            if (depth == 0) firstLetters[c] = static_cast<uint32_t>(nodes.size());
            ++nodes[node].childCount;
            nodes.emplace_back();
            characters += c;
            ranges.push_back({first, word, depth + 1});
        }
    }
}

bool WordTrie::IsSkip(char16_t c) {
    return c < '0' || (c > '9' && c < 'A') || (c > 'Z' && c < 'a') || (c > 'z' && c < 0x80);
}

uint32_t WordTrie::Child(uint32_t node, char16_t c) const {
    const auto first = characters.begin() + nodes[node].firstChild;
    const auto end = first + nodes[node].childCount;
    // `characters` runs parallel to `nodes`, so a position found in it is also the child's index.
    const auto found = std::lower_bound(first, end, c);
    return found != end && *found == c ? static_cast<uint32_t>(found - characters.begin()) : None;
}

std::vector<WordTrie::Match> WordTrie::Scan(std::u16string_view text) const {
    std::vector<Match> matches;
    for (size_t start = 0; start < text.size();) {
        while (start + 1 < text.size() && IsSkip(text[start])) ++start;
        while (start + 1 < text.size() && firstLetters[text[start]] == None) ++start;

        uint32_t node = firstLetters[text[start]];
        size_t end = start + 1;
        // With the word "ab", the text "xa-b" matches at 1 with length 3: the hyphen is passed
        // over. After a complete word nothing is skipped, so trailing punctuation stays outside
        // the match.
        for (; node != None && end < text.size(); ++end) {
            while (end + 1 < text.size() && IsSkip(text[end]) && !nodes[node].IsEnd) ++end;
            const uint32_t next = Child(node, text[end]);
            if (next == None) break;
            node = next;
        }
        if (nodes[node].IsEnd) matches.push_back({start, end - start});
        start = nodes[node].IsEnd ? end : start + 1;
    }
    return matches;
}

}  // namespace torvane

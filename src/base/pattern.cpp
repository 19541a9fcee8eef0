/*
 * Wraps a compiled RE2 expression. FindAll repeats Find, each time from the end of the last match.
 */
#include "base/pattern.h"

#include <re2/re2.h>

#include "base/errors.h"

namespace torvane {

Pattern::Pattern(std::string_view expression)
    : compiled(std::make_unique<re2::RE2>(std::string(expression), re2::RE2::Quiet)) {
    // Quiet keeps RE2 from logging the error, so this check alone reports it.
    if (!compiled->ok()) throw ArgumentException("Malformed pattern: " + compiled->error());
}

// Defined here because deleting the RE2 needs its complete type.
Pattern::~Pattern() = default;

bool Pattern::Matches(std::string_view text) const {
    return re2::RE2::FullMatch({text.data(), text.size()}, *compiled);
}

std::optional<Pattern::Match> Pattern::Find(std::string_view text, size_t from) const {
    if (from > text.size()) return std::nullopt;
    // One more than the groups, for the whole match at index 0.
    std::vector<re2::StringPiece> groups(compiled->NumberOfCapturingGroups() + 1);
    if (!compiled->Match({text.data(), text.size()}, from, text.size(), re2::RE2::UNANCHORED, groups.data(),
                         static_cast<int>(groups.size()))) {
        return std::nullopt;
    }
    Match match;
    match.reserve(groups.size());
    for (const re2::StringPiece& group : groups) match.emplace_back(group.data(), group.size());
    return match;
}

std::vector<Pattern::Match> Pattern::FindAll(std::string_view text) const {
    std::vector<Match> matches;
    for (size_t from = 0; auto match = Find(text, from);) {
        const std::string_view whole = match->front();
        from = whole.data() - text.data() + whole.size();
        // After an empty match the search moves on by one whole character.
        if (whole.empty()) {
            // Skips UTF-8 continuation bytes. In "aéb", "x*" matches empty at 0, 1, 3 and 4; then
            // `from` is 5, past the end, and Find ends the loop.
            for (++from; from < text.size() && (text[from] & 0xC0) == 0x80;) ++from;
        }
        matches.push_back(std::move(*match));
    }
    return matches;
}

}  // namespace torvane

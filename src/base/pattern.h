// Regular expressions in RE2's syntax. Matching takes linear time, so no input can stall it. Any thread may match.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace torvane {

class Pattern {
public:
    // The whole match and then each group, as views into the searched text. A group that took no part is empty.
    using Match = std::vector<std::string_view>;

    // ArgumentException for a malformed expression. "(?i)" at its start ignores case.
    explicit Pattern(std::string_view expression);
    ~Pattern();

    // Whether all of `text` matches.
    bool Matches(std::string_view text) const;
    std::optional<Match> Find(std::string_view text, size_t from = 0) const;
    std::vector<Match> FindAll(std::string_view text) const;

private:
    std::unique_ptr<re2::RE2> compiled;
};

}  // namespace torvane

// Absolute URLs, read by the same parser that the web client fetches them with. Any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct Url {
    // Nothing when `text` is not an absolute URL.
    static std::optional<Url> Parse(std::string_view text);

    bool SameOrigin(const Url& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }

    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address keeps its brackets
    int port = 0;        // the scheme's default when the text names none
    std::string path;    // still escaped, dot segments resolved, never empty
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    bool hasUserInfo = false;

    bool operator==(const Url&) const = default;
};

// `reference`, which may be relative, as an absolute URL; nothing when it or `base` is malformed.
std::optional<std::string> ResolveUrl(const std::string& base, const std::string& reference);

// Percent-encodes everything but letters, digits and "-._~".
std::string EscapeUrlComponent(std::string_view text);

}  // namespace torvane

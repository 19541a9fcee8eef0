// Absolute URLs, read by the same parser that the web client fetches them with. Any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct Url {
    // Nothing when `text` is not an absolute URL.
    static std::optional<Url> Parse(std::string_view text);

    // Scheme, port and the host that is connected to are the same, however each host is spelt.
    bool SameOrigin(const Url& other) const;

    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address keeps its brackets
    int port = 0;        // the scheme's default when the text names none
    std::string path;    // still escaped, dot segments resolved, never empty
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    bool hasUserInfo = false;

    bool operator==(const Url&) const = default;
};

// The spelling of `host` that a connection to it reaches, so that two spellings of one server compare equal: an
// international name in its ASCII form, as the resolver is given it; no trailing dot; an IPv4 address in dotted
// decimal, however it was written; an IPv6 address in its shortest form, in brackets, and one that maps an IPv4 address
// as that address. `host` is a URL's host, and a name that has no such form stays as it is, in lower case.
std::string ConnectedHost(std::string_view host);

// `reference`, which may be relative, as an absolute URL; nothing when it or `base` is malformed.
std::optional<std::string> ResolveUrl(const std::string& base, const std::string& reference);

// Percent-encodes everything but letters, digits and "-._~".
std::string EscapeUrlComponent(std::string_view text);

}  // namespace torvane

/*
 * Takes URLs apart with curl's parser and brings host names to one comparable spelling. Url::Parse
 * gives the text to curl, then copies the parts out through Piece. Url::SameOrigin sends both
 * hosts through ConnectedHost, which uses Ipv6 for a bracketed host, and for others AsciiName
 * where needed and then Ipv4. No state outlasts a call: the buffers of curl and libidn2 are copied
 * into strings and released.
 */
#include "base/url.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <idn2.h>

#include <cstring>
#include <memory>
#include <new>

#include "base/text.h"

namespace torvane {
namespace {

using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

std::optional<std::string> Piece(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
    // The temporary owner lives until the returned string has been built from the buffer, and then
    // frees it.
    return CurlText(text, &curl_free).get();
}

// curl reads "https:/host" and "https:///host" as a browser would; neither is an absolute URL.
bool HasAuthority(std::string_view text) {
    // Without a colon, npos + 1 wraps to 0 and the whole text is examined.
    const std::string_view rest = text.substr(text.find(':') + 1);
    return rest.starts_with("//") && !rest.starts_with("///");
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// As the resolver reads a name: non-transitional processing first, and the older rules where those refuse it.
std::optional<std::string> AsciiName(const std::string& name) {
    for (const int rules : {IDN2_NONTRANSITIONAL, IDN2_TRANSITIONAL}) {
        char* converted = nullptr;
        if (idn2_to_ascii_8z(name.c_str(), &converted, IDN2_NFC_INPUT | rules) == IDN2_OK) {
            const std::unique_ptr<char, decltype(&idn2_free)> owner(converted, &idn2_free);
            return std::string(converted);
        }
    }
    return std::nullopt;
}

std::string Dotted(in_addr address) {
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &address, text, sizeof text);
}

// What the resolver takes for an IPv4 address: dotted decimal, and also octal, hexadecimal and fewer parts.
std::optional<std::string> Ipv4(const std::string& name) {
    if (name.empty() || name.find_first_not_of("0123456789abcdefx.") != name.npos) return std::nullopt;
    in_addr address{};
    if (inet_aton(name.c_str(), &address) == 0) return std::nullopt;
    return Dotted(address);
}

std::optional<std::string> Ipv6(const std::string& name) {
    in6_addr address{};
    if (inet_pton(AF_INET6, name.c_str(), &address) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr mapped{};
        std::memcpy(&mapped, address.s6_addr + 12, sizeof mapped);
        return Dotted(mapped);
    }
    char text[INET6_ADDRSTRLEN];
    return "[" + std::string(inet_ntop(AF_INET6, &address, text, sizeof text)) + "]";
}

}  // namespace

bool Url::SameOrigin(const Url& other) const {
    return scheme == other.scheme && port == other.port && ConnectedHost(host) == ConnectedHost(other.host);
}

std::string ConnectedHost(std::string_view host) {
    std::string name = ToLower(host);
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        return Ipv6(name.substr(1, name.size() - 2)).value_or(name);
    }
    if (!IsAscii(name)) {
        const auto ascii = AsciiName(name);
        if (!ascii) return name;
        name = ToLower(*ascii);
    }
    // This comes before Ipv4, so that "127.0.0.1." is read as an address too.
    if (name.ends_with('.') && !name.ends_with("..")) name.pop_back();
    return Ipv4(name).value_or(name);
}

std::optional<Url> Url::Parse(std::string_view text) {
    // curl reads a C string and would silently ignore whatever follows a null character.
    if (text.find('\0') != text.npos) return std::nullopt;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    // The flag admits schemes that this curl cannot fetch; their default port may then be unknown
    // to it.
    if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }

    Url url;
    url.scheme = ToLower(Piece(parsed.get(), CURLUPART_SCHEME).value_or(""));
    if (url.scheme != "file" && !HasAuthority(text)) return std::nullopt;
    url.host = ToLower(Piece(parsed.get(), CURLUPART_HOST).value_or(""));
    // Not every build of curl knows the WebSocket schemes.
    const int fallbackPort = url.scheme == "wss" ? 443 : url.scheme == "ws" ? 80 : 0;
    // A port in the text wins, then curl's default for the scheme, then the fallback, which is 0
    // for other schemes.
    url.port =
        ParseInteger<int>(Piece(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("")).value_or(fallbackPort);
    url.path = Piece(parsed.get(), CURLUPART_PATH).value_or("/");
    url.hasUserInfo = Piece(parsed.get(), CURLUPART_USER) || Piece(parsed.get(), CURLUPART_PASSWORD);

    // curl does not tell an empty query or fragment from none.
    const size_t hash = text.find('#');
    // A question mark behind the hash belongs to the fragment. With no hash, `hash` is npos, and
    // any question mark comes before it.
    if (text.find('?') < hash) url.query = Piece(parsed.get(), CURLUPART_QUERY).value_or("");
    if (hash != text.npos) url.fragment = Piece(parsed.get(), CURLUPART_FRAGMENT).value_or("");
    return url;
}

std::optional<std::string> ResolveUrl(const std::string& base, const std::string& reference) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    for (const std::string* text : {&base, &reference}) {
        if (text->find('\0') != text->npos) return std::nullopt;
        if (curl_url_set(url.get(), CURLUPART_URL, text->c_str(), 0) != CURLUE_OK) return std::nullopt;
    }
    return Piece(url.get(), CURLUPART_URL);
}

std::string EscapeUrlComponent(std::string_view text) {
    // curl takes a length of 0 as a request to measure the text itself, and a view need not end in
    // a null character.
    if (text.empty()) return "";
    const CurlText escaped(curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace torvane

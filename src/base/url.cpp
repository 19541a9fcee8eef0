#include "base/url.h"

#include <curl/curl.h>

#include <memory>
#include <new>

#include "base/text.h"

namespace torvane {
namespace {

using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

std::optional<std::string> Piece(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
    return CurlText(text, &curl_free).get();
}

// curl reads "https:/host" and "https:///host" as a browser would; neither is an absolute URL.
bool HasAuthority(std::string_view text) {
    const std::string_view rest = text.substr(text.find(':') + 1);
    return rest.starts_with("//") && !rest.starts_with("///");
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
    if (text.find('\0') != text.npos) return std::nullopt;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }

    Url url;
    url.scheme = ToLower(Piece(parsed.get(), CURLUPART_SCHEME).value_or(""));
    if (url.scheme != "file" && !HasAuthority(text)) return std::nullopt;
    url.host = ToLower(Piece(parsed.get(), CURLUPART_HOST).value_or(""));
    // Not every build of curl knows the WebSocket schemes.
    const int fallbackPort = url.scheme == "wss" ? 443 : url.scheme == "ws" ? 80 : 0;
    url.port =
        ParseInteger<int>(Piece(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("")).value_or(fallbackPort);
    url.path = Piece(parsed.get(), CURLUPART_PATH).value_or("/");
    url.hasUserInfo = Piece(parsed.get(), CURLUPART_USER) || Piece(parsed.get(), CURLUPART_PASSWORD);

    // curl does not tell an empty query or fragment from none.
    const size_t hash = text.find('#');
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
    if (text.empty()) return "";
    const CurlText escaped(curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace torvane

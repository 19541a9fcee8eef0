// One request and its response on libcurl. Private to the web client, and used on the network thread only.
#pragma once

#include <curl/curl.h>

#include <compare>
#include <memory>
#include <optional>
#include <string>

#include "base/url.h"
#include "engine/web/web_transfer.h"

namespace torvane {

// One step of a transfer: its first request, or one that a redirect asked for. Redirects are followed here rather than
// by libcurl, so that each new address passes the same checks as the first before its name is looked up.
struct Hop {
    static Hop First(const WebOrder& order) { return {order.url, order.method}; }

    std::string url;
    std::string method;
    int redirects = 0;
    bool leftOrigin = false;
};

// What a connection was judged by. A connection, or a TLS session, serves a later request only when that asks for
// exactly the same: the same scheme, host (as connected to) and port, the same route, and the same trust, which is
// either one certificate handler or ordinary validation against one set of roots.
struct ConnectionRules {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string route;  // where a mapping sends the socket, or ""
    std::shared_ptr<const CertificateHandler> handler;
    std::string caFile;  // with no handler

    auto operator<=>(const ConnectionRules&) const = default;
};

// The connections and TLS sessions made under one `ConnectionRules`, and the hook that judged them, which outlives
// them. The network thread's.
class ConnectionPool {
public:
    explicit ConnectionPool(std::shared_ptr<const CertificateHandler> handler);
    // Closes the pool's connections. Every handle that used it must have been cleaned up.
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    CURLSH* Share() const { return share; }
    // Null for ordinary validation.
    const CertificateHook* Hook() const { return hook ? &hook : nullptr; }

private:
    CertificateHook hook;
    CURLSH* share;
};

class HttpExchange {
public:
    // Raises, with the text for the request's error, when the hop may not be made.
    HttpExchange(std::shared_ptr<WebTransfer> transfer, Hop hop);

    CURL* Handle() const { return easy.get(); }
    const ConnectionRules& Rules() const { return rules; }
    // Before the handle is added: the exchange makes and reuses its connections in `pool`, which holds them for
    // `Rules()` alone.
    void Join(std::shared_ptr<ConnectionPool> pool);
    const std::shared_ptr<WebTransfer>& Transfer() const { return transfer; }

    // Once libcurl has finished: ends the transfer, or gives the hop that continues it.
    std::optional<Hop> Conclude(CURLcode result);

private:
    template <auto Free>
    struct Deleter {
        void operator()(auto* resource) const { Free(resource); }
    };
    using List = std::unique_ptr<curl_slist, Deleter<curl_slist_free_all>>;

    template <class T>
    void Set(CURLoption option, T value);
    static void Append(List& list, const std::string& line);

    void SetDestination();
    void SetTrust();
    bool PrepareTls(ssl_ctx_st* context) const;
    void SetBody();
    void SetHeaders();
    void SetCallbacks();
    bool ReadHeaderLine(std::string_view line);
    std::optional<Hop> FollowRedirect();

    // Outlives the handle, which it holds connections for.
    std::shared_ptr<ConnectionPool> pool;
    std::shared_ptr<WebTransfer> transfer;
    const WebOrder& order;
    Hop hop;
    Url url;
    bool guarded;  // the hop goes to the order's guarded origin
    ConnectionRules rules;

    ResponseHead head;
    size_t headBytes = 0;
    enum class Stage { Head, Body, Redirected } stage = Stage::Head;

    char errorDetail[CURL_ERROR_SIZE] = {};
    // The handle refers to the others, so it goes first.
    List connectTo;
    List headers;
    std::unique_ptr<curl_mime, Deleter<curl_mime_free>> form;
    std::unique_ptr<CURL, Deleter<curl_easy_cleanup>> easy;
};

}  // namespace torvane

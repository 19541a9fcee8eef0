// One request and its response on libcurl. Private to the web client, and used on the network thread only.
#pragma once

#include <curl/curl.h>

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

class HttpExchange {
public:
    // Raises, with the text for the request's error, when the hop may not be made.
    HttpExchange(std::shared_ptr<WebTransfer> transfer, Hop hop);

    CURL* Handle() const { return easy.get(); }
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
    void PrepareTls(ssl_ctx_st* context) const;
    void SetBody();
    void SetHeaders();
    void SetCallbacks();
    bool ReadHeaderLine(std::string_view line);
    std::optional<Hop> FollowRedirect();

    std::shared_ptr<WebTransfer> transfer;
    const WebOrder& order;
    Hop hop;
    Url url;
    bool guarded;  // the hop goes to the order's guarded origin

    ResponseHead head;
    size_t headBytes = 0;
    enum class Stage { Head, Body, Redirected } stage = Stage::Head;

    char errorDetail[CURL_ERROR_SIZE] = {};
    // The handle refers to the others, so it goes first.
    CertificateHook hook;
    List connectTo;
    List headers;
    std::unique_ptr<curl_mime, Deleter<curl_mime_free>> form;
    std::unique_ptr<CURL, Deleter<curl_easy_cleanup>> easy;
};

}  // namespace torvane

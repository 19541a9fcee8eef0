#include "engine/web/http_exchange.h"

#include <fmt/format.h>

#include <new>

#include "base/errors.h"
#include "base/text.h"
#include "engine/web/tls_rules.h"

namespace torvane {
namespace {

constexpr size_t MaxHeadBytes = 256 << 10;
constexpr long ReceiveBufferBytes = 64 << 10;

Url FetchableUrl(const std::string& text) {
    const auto url = Url::Parse(text);
    if (!url) throw ArgumentException("Malformed URL");
    if (url->scheme != "http" && url->scheme != "https") throw ArgumentException("Unsupported URL scheme");
    return *url;
}

bool IsRedirect(const ResponseHead& head) {
    const int status = head.status;
    return ((status >= 301 && status <= 303) || status == 307 || status == 308) && head.Header("Location");
}

// libcurl reads a null pointer as "no data", which differs from empty data.
const char* DataOf(const Bytes& bytes) { return bytes.empty() ? "" : AsText(bytes).data(); }

}  // namespace

template <class T>
void HttpExchange::Set(CURLoption option, T value) {
    if (const CURLcode error = curl_easy_setopt(easy.get(), option, value))
        throw IOException(curl_easy_strerror(error));
}

void HttpExchange::Append(List& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    if (!list) list.reset(grown);
}

HttpExchange::HttpExchange(std::shared_ptr<WebTransfer> shared, Hop next)
    : transfer(std::move(shared)),
      order(transfer->order),
      hop(std::move(next)),
      url(FetchableUrl(hop.url)),
      guarded(order.guard && url.SameOrigin(order.guard->origin)),
      easy(curl_easy_init()) {
    if (!easy) throw std::bad_alloc();
    Set(CURLOPT_URL, hop.url.c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // One request to a connection at a time, so that none can join a connection that another's hook accepted.
    Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Set(CURLOPT_NOSIGNAL, 1L);
    // Otherwise aborting a request waits for its name look-up, and a dead resolver holds up every other request
    // and the quit. A look-up cannot be interrupted, so libcurl lets its thread run out; that touches nothing of ours.
    Set(CURLOPT_QUICK_EXIT, 1L);
    Set(CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    Set(CURLOPT_USERAGENT, "Torvane");
    Set(CURLOPT_ERRORBUFFER, errorDetail);
    SetDestination();
    SetTrust();
    SetBody();
    SetHeaders();
    SetCallbacks();
}

ConnectionPool::ConnectionPool(std::shared_ptr<const CertificateHandler> handler) : share(curl_share_init()) {
    if (!share) throw std::bad_alloc();
    if (handler) hook = [handler](ByteView der, const auto&) { return handler->ValidateCertificate(der); };
    // Only the network thread uses a share, so it needs no lock.
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION}) {
        if (const CURLSHcode error = curl_share_setopt(share, CURLSHOPT_SHARE, data)) {
            curl_share_cleanup(share);
            throw IOException(curl_share_strerror(error));
        }
    }
}

ConnectionPool::~ConnectionPool() { curl_share_cleanup(share); }

void HttpExchange::Join(std::shared_ptr<ConnectionPool> joined) {
    pool = std::move(joined);
    Set(CURLOPT_SHARE, pool->Share());
}

void HttpExchange::SetDestination() {
    const auto to = order.network.Route(url.host, url.port);
    if (!to) throw InvalidOperationException(fmt::format("Destination {}:{} is not mapped", url.host, url.port));
    rules.scheme = url.scheme;
    rules.host = ConnectedHost(url.host);
    rules.port = url.port;
    if (!to->IsLoopback()) return;
    // A proxy named by the environment would take this traffic off the machine.
    Set(CURLOPT_PROXY, "");
    const std::string host = Contains(to->host, ":") ? "[" + to->host + "]" : to->host;
    rules.route = fmt::format("{}:{}", host, to->port);
    Append(connectTo, "::" + rules.route);
    Set(CURLOPT_CONNECT_TO, connectTo.get());
}

void HttpExchange::SetTrust() {
    const char* const none = nullptr;
    // Stays on with a hook too: without it libcurl ignores the hook's refusal.
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // The name is checked in `PrepareTls`, in the spelling that is connected to: libcurl's own check would take
    // "192.88.99.1." for a name and refuse the address that the certificate names.
    Set(CURLOPT_SSL_VERIFYHOST, 0L);
    // With the bundle as their only source, libcurl loads the roots once instead of for every connection.
    Set(CURLOPT_CAPATH, none);
    Set(CURLOPT_SSL_CTX_DATA, this);
    Set(
        CURLOPT_SSL_CTX_FUNCTION, +[](CURL*, void* context, void* self) {
            return static_cast<HttpExchange*>(self)->PrepareTls(static_cast<ssl_ctx_st*>(context))
                       ? CURLE_OK
                       : CURLE_SSL_CERTPROBLEM;
        });
    // A pooled connection or a resumed session skips the hook, so each set of rules has a pool of its own (`Join`).
    rules.handler = guarded ? order.guard->handler : order.certificateHandler;
    if (!rules.handler) {
        rules.caFile = order.network.caFile;
        if (!rules.caFile.empty()) Set(CURLOPT_CAINFO, rules.caFile.c_str());
        return;
    }
    Set(CURLOPT_CAINFO, none);
}

// Runs on the network thread for each new connection, before its handshake. False refuses the connection.
bool HttpExchange::PrepareTls(ssl_ctx_st* context) const {
    RequireModernTls(context);
    if (!rules.handler) {
        // libcurl would accept a name in the subject alone.
        RequireHostInAltName(context, url.host);
        return true;
    }
    // The hook that the pool keeps, which outlives the connection.
    const CertificateHook* hook = pool ? pool->Hook() : nullptr;
    if (hook) InstallCertificateHook(context, *hook);
    return hook != nullptr;
}

void HttpExchange::SetBody() {
    if (hop.method == "GET") return;
    if (order.form) {
        form.reset(curl_mime_init(easy.get()));
        for (const FormField& field : *order.form) {
            curl_mimepart* part = curl_mime_addpart(form.get());
            if (curl_mime_name(part, field.name.c_str()) ||
                curl_mime_data(part, DataOf(field.content), field.content.size()) ||
                (field.fileName && curl_mime_filename(part, field.fileName->c_str())) ||
                (!field.contentType.empty() && curl_mime_type(part, field.contentType.c_str()))) {
                throw IOException("Cannot build the form");
            }
        }
        return Set(CURLOPT_MIMEPOST, form.get());
    }
    Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(order.body.size()));
    Set(CURLOPT_POSTFIELDS, DataOf(order.body));
    Set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
}

void HttpExchange::SetHeaders() {
    for (const auto& [name, value] : order.headers) {
        if (hop.leftOrigin && (EqualsIgnoreCase(name, "Authorization") || EqualsIgnoreCase(name, "Cookie"))) continue;
        if (hop.method != order.method && EqualsIgnoreCase(name, "Content-Type")) continue;
        Append(headers, value.empty() ? name + ";" : name + ": " + value);
    }
    // Waiting for "100 Continue" costs a second with every server that never says it.
    Append(headers, "Expect:");
    Set(CURLOPT_HTTPHEADER, headers.get());
}

// A callback that returns less than it was given stops the exchange.
void HttpExchange::SetCallbacks() {
    Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    Set(CURLOPT_HEADERDATA, this);
    Set(
        CURLOPT_HEADERFUNCTION, +[](char* data, size_t, size_t size, void* self) -> size_t {
            return static_cast<HttpExchange*>(self)->ReadHeaderLine({data, size}) ? size : 0;
        });
    Set(CURLOPT_WRITEDATA, transfer.get());
    Set(
        CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* target) -> size_t {
            return static_cast<WebTransfer*>(target)->Receive(AsBytes({data, size})) ? size : 0;
        });
    if (hop.method == "GET") return;
    Set(CURLOPT_NOPROGRESS, 0L);
    Set(CURLOPT_XFERINFODATA, transfer.get());
    Set(
        CURLOPT_XFERINFOFUNCTION, +[](void* target, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
            if (total > 0) static_cast<WebTransfer*>(target)->uploadProgress = static_cast<float>(1.0 * sent / total);
            return 0;
        });
}

bool HttpExchange::ReadHeaderLine(std::string_view line) {
    headBytes += line.size();
    if (headBytes > MaxHeadBytes) {
        transfer->Fail("The response's headers are too long");
        return false;
    }
    if (stage != Stage::Head) return true;  // a trailer

    if (line != "\r\n" && line != "\n") {
        const size_t colon = line.find(':');
        if (line.starts_with("HTTP/")) {
            head = {};
        } else if (colon != line.npos) {
            head.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        }
        return true;
    }

    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    if (status < 200) return true;  // the real response follows
    stage = IsRedirect(head) ? Stage::Redirected : Stage::Body;
    return stage == Stage::Body && transfer->BeginResponse(head);
}

std::optional<Hop> HttpExchange::Conclude(CURLcode result) {
    if (stage == Stage::Redirected) return FollowRedirect();
    if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CONNECT_ERROR) {
        // Which check refused the server: the date, the name, the root, the protocol or the key.
        transfer->Fail(*errorDetail ? fmt::format("{}: {}", curl_easy_strerror(result), errorDetail)
                                    : curl_easy_strerror(result));
    } else if (result != CURLE_OK) {
        transfer->Fail(curl_easy_strerror(result));
    } else if (stage == Stage::Head) {
        transfer->Fail("The connection closed before the response's headers ended");
    } else {
        transfer->Complete();
    }
    return std::nullopt;
}

std::optional<Hop> HttpExchange::FollowRedirect() {
    const auto refuse = [&](std::string error) {
        transfer->Publish(head);
        transfer->Fail(std::move(error));
        return std::nullopt;
    };
    if (guarded || hop.redirects >= order.redirectLimit) return refuse("Redirect limit exceeded");
    Hop next{ResolveUrl(hop.url, *head.Header("Location")).value_or(""), hop.method, hop.redirects + 1, hop.leftOrigin};
    if (head.status == 303 || (head.status <= 302 && hop.method == "POST")) next.method = "GET";
    const auto target = Url::Parse(next.url);
    // What went out over TLS must not come back, or go on, in clear.
    const bool downgrade = order.httpsRedirectsOnly ? target && target->scheme != "https"
                                                    : url.scheme == "https" && target && target->scheme == "http";
    if (downgrade) return refuse("Insecure redirect refused");
    if (!target || !target->SameOrigin(url)) next.leftOrigin = true;
    return next;
}

}  // namespace torvane

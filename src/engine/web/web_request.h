// The web client. Requests are made and read on the main thread; their input and output runs on the network thread.
//
//     auto request = WebRequest::Get(url);
//     request.SetTimeout(8);
//     co_await request.Send();
//     if (request.Succeeded()) Show(request.Text());
//
// Only http and https are spoken, also after a redirect, and a redirect from https to anything else is a network
// error. Connections obey `NetworkSettings`.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "engine/scene/routine.h"
#include "engine/web/certificate_hook.h"
#include "engine/web/download_handler.h"

namespace torvane {

class WebTransfer;

// One field of a multipart form.
struct FormField {
    static FormField Text(std::string name, std::string_view value) { return {std::move(name), ToBytes(value)}; }
    static FormField File(std::string name, Bytes content, std::string fileName, std::string contentType) {
        return {std::move(name), std::move(content), std::move(fileName), std::move(contentType)};
    }

    std::string name;
    Bytes content;
    std::optional<std::string> fileName;
    std::string contentType;
};

// A number of lanes that requests may share, so that no more than that many of them are in flight at once. A request
// that is sent while every lane is taken waits in line, and takes a lane on the network thread the moment one comes
// free, without waiting for a frame: a caller that keeps a few requests sent ahead keeps its lanes busy however slowly
// its frames come. The time-out and silence limit of a waiting request count from when it takes its lane.
class RequestLanes {
public:
    explicit RequestLanes(size_t count) : count(count) {}

    size_t Count() const { return count; }
    // The requests that hold a lane now, as the network thread last counted them.
    size_t Busy() const { return busy.load(std::memory_order_relaxed); }

private:
    friend class NetworkThread;
    const size_t count;
    std::atomic<size_t> busy = 0;
};

// One request, sent once. Destroying it aborts it, so a routine that is stopped leaves nothing running.
class WebRequest {
public:
    static constexpr int DefaultRedirectLimit = 32;

    // A URL that cannot be fetched raises nothing: the request ends in a network error.
    static WebRequest Get(std::string url);
    // The body's type is "application/octet-stream" unless a "Content-Type" header is set.
    static WebRequest Post(std::string url, Bytes body);
    static WebRequest Put(std::string url, Bytes body);
    static WebRequest PostForm(std::string url, std::vector<FormField> fields);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    ~WebRequest();

    // The setters and `Send` raise InvalidOperationException once the request has been sent.

    // Replaces an earlier header of that name. ArgumentException for a name or value that would break the header's
    // line. "Authorization" and "Cookie" do not follow a redirect to another scheme, host or port.
    void SetRequestHeader(std::string name, std::string value);
    // For the whole request, in real seconds on the engine's clock. 0, the default, sets no limit.
    void SetTimeout(double seconds);
    // Ends the request as a network error once nothing has arrived for that long: neither the response's head nor a
    // byte of its body. A slow transfer that keeps moving may take as long as it needs. 0, the default, sets none.
    void SetSilenceLimit(double seconds);
    // One redirect more is a network error, with the redirect's status as the response code.
    void SetRedirectLimit(int limit);
    // A redirect to anything but https is then a network error also from plain http.
    void RequireHttpsRedirects();
    // The cap on the body that `Data` and `Text` give; a longer one is a network error.
    void SetMaxBytes(size_t maxBytes);
    // The body goes to `handler` instead, and `Data` stays empty.
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
    // The handler alone decides on the server. A connection or TLS session serves only requests to the same scheme,
    // host, port and route that are judged by this same handler object; one validated ordinarily serves only requests
    // validated ordinarily against the same roots.
    void SetCertificateHandler(std::shared_ptr<const CertificateHandler> handler);
    // For a server that is reached on its own terms alone, however a request comes to it. Every hop to the scheme,
    // host and port of `origin`, however its host is spelt, the first hop included, is judged by `handler` alone (by
    // ordinary validation when it is null, whatever `SetCertificateHandler` set), and a redirect from such a hop is
    // refused as one too many. ArgumentException when `origin` is not an absolute URL.
    void GuardOrigin(const std::string& origin, std::shared_ptr<const CertificateHandler> handler);
    // The request takes one of `lanes` for as long as it is in flight; see `RequestLanes`.
    void SetLanes(std::shared_ptr<RequestLanes> lanes);
    // Lets the URL be "file://" and a plain, unescaped path, for where the host itself reads a local file. A file that
    // was read has the response code 200.
    void AllowLocalFile();

    const std::string& GetUrl() const;
    int RedirectLimit() const;

    // Ends when the request is done.
    class Completion final : public Wait {
    public:
        explicit Completion(std::shared_ptr<const WebTransfer> transfer) : transfer(std::move(transfer)) {}
        bool IsOver() override;

    private:
        std::shared_ptr<const WebTransfer> transfer;
    };

    // Starts the request. Await the result, or drop it and poll `IsDone`.
    Completion Send();
    // Ends the request as a network error, unless it is done. No handler is called after this returns.
    void Abort();

    bool IsDone() const;
    // 0 until the response has begun.
    int ResponseCode() const;
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    // From 0 to 1.
    float UploadProgress() const;
    // The bytes of the body that have been accepted so far.
    uint64_t DownloadedBytes() const;
    // From 0 to 1; 0 while the body's length is unknown.
    float DownloadProgress() const;

    // The outcome. All of it is false or empty until the request is done.

    // No whole response: not connected, refused certificate, cut, timed out, aborted, refused data, a redirect too
    // many.
    bool IsNetworkError() const;
    // A status of 400 or more.
    bool IsHttpError() const;
    // Done, with neither kind of error.
    bool Succeeded() const;
    // "" without an error. It never holds the URL's path or query, which may be secret.
    std::string Error() const;
    // What the download handler raised, or null.
    std::exception_ptr HandlerFailure() const;

    const Bytes& Data() const;
    Bytes TakeData();
    // The body as UTF-8, without a byte-order mark, invalid sequences replaced.
    std::string Text() const;

private:
    WebRequest(std::string method, std::string url);
    WebTransfer& Unsent();

    std::shared_ptr<WebTransfer> transfer;
    // Taken from the transfer when first asked for.
    mutable std::exception_ptr handlerFailure;
};

}  // namespace torvane

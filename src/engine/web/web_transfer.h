// What a `WebRequest` and the network thread share. Private to the web client.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/url.h"
#include "engine/web/network_settings.h"
#include "engine/web/web_request.h"

namespace torvane {

// A server that every hop to it must reach on its terms; see `WebRequest::GuardOrigin`.
struct GuardedOrigin {
    Url origin;
    std::shared_ptr<const CertificateHandler> handler;
};

// What is to be sent. It no longer changes once the request has been sent.
struct WebOrder {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
    std::optional<std::vector<FormField>> form;
    double timeout = 0;
    double silenceLimit = 0;
    int redirectLimit = WebRequest::DefaultRedirectLimit;
    bool httpsRedirectsOnly = false;
    bool allowLocalFile = false;
    std::shared_ptr<const CertificateHandler> certificateHandler;
    std::optional<GuardedOrigin> guard;
    std::shared_ptr<RequestLanes> lanes;
    NetworkSettings network;
};

// Either thread may end a transfer; the first to do so decides its outcome.
class WebTransfer {
public:
    // For the network thread. The first two answer false when the transfer has ended, before or by the call.
    bool BeginResponse(ResponseHead head);
    bool Receive(ByteView data);
    void Complete();
    // Makes a response readable without showing it to the handler.
    void Publish(ResponseHead head);

    void Fail(std::string error);
    // For the main thread: fails the transfer and tells the network thread to drop it.
    void Cancel(std::string error);

    bool IsDone() const { return done.load(std::memory_order_acquire); }
    int Status() const { return status; }
    std::optional<std::string> Header(std::string_view name) const;
    // Only once the transfer is done.
    const std::string& NetworkError() const { return networkError; }
    // Moves what the handler raised to the caller, so that the exception dies on the caller's thread: its count is
    // shared between threads in a way that a thread sanitizer cannot follow.
    std::exception_ptr TakeHandlerFailure();

    // The main thread's, except that the network thread uses `order`, `buffer` and `handler` from the send to the end.
    WebOrder order;
    DownloadBuffer buffer;
    std::shared_ptr<DownloadHandler> handler;
    bool sent = false;
    std::function<void()> wakeNetworkThread;

    // Set at the send for a request that has lanes, and cleared by the network thread when it takes one.
    std::atomic<bool> waitingForLane = false;
    std::atomic<float> uploadProgress = 0;
    std::atomic<uint64_t> receivedBytes = 0;

private:
    template <class F>
    bool CallHandler(F call);
    void End(std::string error);

    // Held during each call of the handler and to end the transfer, so that no call overlaps or follows the end.
    std::mutex gate;
    std::atomic<bool> done = false;
    std::string networkError;
    std::exception_ptr handlerFailure;

    // Apart from the gate, so that a frame which reads a header never waits for a handler's disk.
    mutable std::mutex headMutex;
    ResponseHead response;
    std::atomic<int> status = 0;
};

}  // namespace torvane

/*
 * Gathers a request's settings on the main thread, hands the finished order to the network thread
 * and reads the outcome back. Both threads share one transfer object: the setters go through a
 * check that it has not been sent, and the outcome is read from it once it is done. A single
 * client per engine submits the transfers and looks at their time limits in the engine's message
 * phase, cancelling those that are overdue. Stopping the engine gives up the network thread, after
 * which a send fails at once.
 */
#include "engine/web/web_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/errors.h"
#include "base/pattern.h"
#include "base/text.h"
#include "engine/scene/engine.h"
#include "engine/web/network_thread.h"

namespace torvane {
namespace {

// The main thread's side of the client. It keeps the time-outs, so that they follow the engine's clock.
class WebClient {
public:
    WebClient() {
        Engine::Current().On(Phase::NativeMessages, [this] { ExpireOverdue(); });
        Engine::Current().On(Phase::Stop, [this] { network.reset(); });
    }

    void Send(const std::shared_ptr<WebTransfer>& transfer) {
        if (!network) return transfer->Fail("Request aborted");
        const WebOrder& order = transfer->order;
        // A request without limits is never watched, so it costs the periodic check nothing.
        if (order.timeout > 0 || order.silenceLimit > 0) {
            const double now = Time::RealtimeSinceStartup();
            watched.push_back({transfer, order.timeout, Due(now, order.timeout), order.silenceLimit, now});
        }
        // This must be set before `Submit`, after which the network thread may use the transfer
        // too. The weak pointer keeps a transfer that outlives the client from keeping the thread
        // alive.
        transfer->wakeNetworkThread = [weak = std::weak_ptr(network)] {
            if (const auto thread = weak.lock()) thread->Wake();
        };
        network->Submit(transfer);
    }

private:
    static constexpr double Infinity = std::numeric_limits<double>::infinity();
    // A send at 100 with a time-out of 8 is due at 108. Without a time-out the result is infinity,
    // which the clock never reaches, so the check needs no special case.
    static double Due(double now, double timeout) { return timeout > 0 ? now + timeout : Infinity; }

    struct Watch {
        std::weak_ptr<WebTransfer> transfer;
        double timeout;       // 0 for none
        double due;           // from the send, or from when the request took its lane
        double silenceLimit;  // 0 for none
        double lastNews;      // when the response began or its body last grew
        uint64_t heard = 0;   // that many bytes, and one for the response's head
    };

    void ExpireOverdue() {
        if (watched.empty()) return;
        const double now = Time::RealtimeSinceStartup();
        std::erase_if(watched, [&](Watch& watch) {
            const auto transfer = watch.transfer.lock();
            if (!transfer) return true;
            if (transfer->waitingForLane && !transfer->IsDone()) {
                // Both clocks start afresh on each pass while the request is in line, so they run
                // from about when it took its lane.
                watch.due = Due(now, watch.timeout);
                watch.lastNews = now;
                return false;
            }
            // The head counts as one so that a response without a body byte is news too: the sum
            // goes from 0 to 1 when it begins, and to 501 after 500 bytes.
            const uint64_t heard = transfer->receivedBytes + (transfer->Status() > 0 ? 1 : 0);
            if (std::exchange(watch.heard, heard) != heard) watch.lastNews = now;
            // When both limits are reached in the same pass, the time-out gives the message.
            if (now >= watch.due) {
                transfer->Cancel("Request timed out");
            } else if (watch.silenceLimit > 0 && now - watch.lastNews >= watch.silenceLimit) {
                transfer->Cancel(fmt::format("No data received for {} seconds", watch.silenceLimit));
            }
            return transfer->IsDone();
        });
    }

    std::shared_ptr<NetworkThread> network = std::make_shared<NetworkThread>();
    std::vector<Watch> watched;
};

void RequireOneLine(std::string_view value) {
    // The length is given because a view made from the literal alone would end before the NUL.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != value.npos) {
        throw ArgumentException("A header's value must not hold a line break or a NUL.");
    }
}

}  // namespace

WebRequest::WebRequest(std::string method, std::string url) : transfer(std::make_shared<WebTransfer>()) {
    transfer->order.method = std::move(method);
    transfer->order.url = std::move(url);
}

WebRequest WebRequest::Get(std::string url) { return {"GET", std::move(url)}; }

WebRequest WebRequest::Post(std::string url, Bytes body) {
    WebRequest request("POST", std::move(url));
    request.transfer->order.body = std::move(body);
    // Only a default: a caller who sets the header afterwards replaces it.
    request.SetRequestHeader("Content-Type", "application/octet-stream");
    return request;
}

WebRequest WebRequest::Put(std::string url, Bytes body) {
    WebRequest request = Post(std::move(url), std::move(body));
    request.transfer->order.method = "PUT";
    return request;
}

WebRequest WebRequest::PostForm(std::string url, std::vector<FormField> fields) {
    for (const FormField& field : fields) RequireOneLine(field.contentType);
    WebRequest request("POST", std::move(url));
    request.transfer->order.form = std::move(fields);
    return request;
}

WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    // The old request ends up in `replaced`, whose destructor aborts it. Assigning a request to
    // itself moves its transfer out and swaps it back, so nothing is aborted.
    WebRequest replaced(std::move(other));
    std::swap(transfer, replaced.transfer);
    std::swap(handlerFailure, replaced.handlerFailure);
    return *this;
}

WebRequest::~WebRequest() {
    // Null after a move. Only destruction and assignment allow for that; the other members need a
    // transfer.
    if (!transfer) return;
    Abort();
    // The network thread may hold the transfer a little longer; the handler's file must close now, and on this thread.
    transfer->handler.reset();
}

WebTransfer& WebRequest::Unsent() {
    if (transfer->sent) throw InvalidOperationException("The web request has already been sent.");
    return *transfer;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    static const Pattern token(R"([-!#$%&'*+.^_`|~0-9A-Za-z]+)");
    if (!token.Matches(name)) throw ArgumentException("A header's name holds a character that is not allowed.");
    RequireOneLine(value);
    auto& headers = Unsent().order.headers;
    // Names are compared without regard to case, so "content-type" replaces the "Content-Type"
    // that `Post` has set.
    std::erase_if(headers, [&](const auto& header) { return EqualsIgnoreCase(header.first, name); });
    headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(double seconds) { Unsent().order.timeout = seconds; }
void WebRequest::SetSilenceLimit(double seconds) { Unsent().order.silenceLimit = seconds; }
void WebRequest::SetRedirectLimit(int limit) { Unsent().order.redirectLimit = limit; }
void WebRequest::RequireHttpsRedirects() { Unsent().order.httpsRedirectsOnly = true; }
void WebRequest::SetMaxBytes(size_t maxBytes) { Unsent().buffer = DownloadBuffer(maxBytes); }
void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) { Unsent().handler = std::move(handler); }
void WebRequest::SetLanes(std::shared_ptr<RequestLanes> lanes) { Unsent().order.lanes = std::move(lanes); }
void WebRequest::AllowLocalFile() { Unsent().order.allowLocalFile = true; }

void WebRequest::SetCertificateHandler(std::shared_ptr<const CertificateHandler> handler) {
    Unsent().order.certificateHandler = std::move(handler);
}

void WebRequest::GuardOrigin(const std::string& origin, std::shared_ptr<const CertificateHandler> handler) {
    // Parsed before the order is touched, so a malformed origin leaves an earlier guard in place.
    auto url = Url::Parse(origin);
    if (!url) throw ArgumentException("Malformed URL");
    Unsent().order.guard = GuardedOrigin{std::move(*url), std::move(handler)};
}

const std::string& WebRequest::GetUrl() const { return transfer->order.url; }
int WebRequest::RedirectLimit() const { return transfer->order.redirectLimit; }

bool WebRequest::Completion::IsOver() { return transfer->IsDone(); }

WebRequest::Completion WebRequest::Send() {
    Unsent().order.network = Slot<NetworkSettings>();
    transfer->sent = true;
    // Set before the transfer is handed over, since the network thread clears it when the request
    // leaves the line. Set later, it could undo that, and the time limits would start afresh for
    // ever.
    transfer->waitingForLane = transfer->order.lanes != nullptr;
    Slot<WebClient>().Send(transfer);
    return Completion(transfer);
}

void WebRequest::Abort() { transfer->Cancel("Request aborted"); }

bool WebRequest::IsDone() const { return transfer->IsDone(); }
int WebRequest::ResponseCode() const { return transfer->Status(); }
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const { return transfer->Header(name); }
float WebRequest::UploadProgress() const { return transfer->uploadProgress; }
uint64_t WebRequest::DownloadedBytes() const { return transfer->receivedBytes; }

float WebRequest::DownloadProgress() const {
    // A finished response counts as whole even if it named no length or has an error status.
    if (IsDone() && !IsNetworkError()) return 1;
    const uint64_t length = ParseInteger<uint64_t>(GetResponseHeader("Content-Length").value_or("")).value_or(0);
    // The factor 1.0 avoids integer division: 250 of 1000 bytes give 0.25, not 0. More bytes than
    // announced still give 1.
    return length == 0 ? 0 : static_cast<float>(std::min(1.0, 1.0 * DownloadedBytes() / length));
}

bool WebRequest::IsNetworkError() const { return IsDone() && !transfer->NetworkError().empty(); }
bool WebRequest::IsHttpError() const { return IsDone() && ResponseCode() >= 400; }
bool WebRequest::Succeeded() const { return IsDone() && !IsNetworkError() && !IsHttpError(); }

std::string WebRequest::Error() const {
    if (!IsDone()) return "";
    // Checked first, because a response can begin with status 500 and then be cut: both kinds of
    // error hold, and the network error is the one told.
    if (IsNetworkError()) return transfer->NetworkError();
    return IsHttpError() ? "HTTP error " + std::to_string(ResponseCode()) : "";
}

std::exception_ptr WebRequest::HandlerFailure() const {
    // Taking is done once and the result kept, so later calls return the same exception.
    if (IsDone() && !handlerFailure) handlerFailure = transfer->TakeHandlerFailure();
    return handlerFailure;
}

const Bytes& WebRequest::Data() const {
    // Gives the returned reference something lasting to refer to while the network thread may
    // still be filling the buffer.
    static const Bytes nothing;
    return IsDone() ? transfer->buffer.Data() : nothing;
}

Bytes WebRequest::TakeData() { return IsDone() ? transfer->buffer.TakeData() : Bytes(); }

std::string WebRequest::Text() const { return DecodeUtf8(AsBytes(WithoutByteOrderMark(AsText(Data())))); }

}  // namespace torvane

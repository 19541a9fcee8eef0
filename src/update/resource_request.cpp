#include "update/resource_request.h"

#include <fmt/core.h>

#include <atomic>
#include <memory>

#include "base/files.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/url.h"
#include "engine/scene/clock.h"
#include "engine/web/web_request.h"

namespace torvane::DirectHotUpdateManager {
namespace {

using Outcome = Reply::Outcome;

constexpr double DocumentTimeoutSeconds = 60;
constexpr double RequestTimeoutSeconds = 600;
constexpr double DownloadStallTimeoutSeconds = 45;
constexpr uint64_t MinimumBytesPerSecond = 1024;

bool IsSuccess(int status) { return status >= 200 && status < 300; }

// A document's body. An error's is not read, so that its size cannot hide its status.
class BoundedResourceText final : public DownloadBuffer {
public:
    using DownloadBuffer::DownloadBuffer;
    bool WantsBody(const ResponseHead& head) override { return IsSuccess(head.status); }
};

class ResumableFileDownloadHandler final : public DownloadHandler {
public:
    explicit ResumableFileDownloadHandler(const FileOrder& order)
        : path(order.path), resume(order.resume), room(order.limit - order.resume) {}

    // The file is opened only once its answer begins: requests wait for a lane by the hundred, and a phone allows a
    // process few open files.
    bool WantsBody(const ResponseHead& head) override {
        if (!IsSuccess(head.status)) return false;
        const bool continues = head.status == 206 && StartsAtResumePoint(head);
        if (resume > 0 && !continues) refusal = Outcome::RangeIgnored;
        if (refusal) return false;
        file.emplace(path, resume > 0 ? Files::File::Mode::Append : Files::File::Mode::Truncate);
        return true;
    }

    bool ReceiveData(ByteView data) override {
        if (data.size() > room - receivedBytes) {
            refusal = Outcome::TooLong;
            return false;
        }
        file->Write(data);
        receivedBytes += data.size();
        return true;
    }

    // A request that has ended waits for a frame to see it, and a lane may end dozens in a frame: the file closes
    // here, so that only a request that is being answered holds one open.
    void CompleteContent() override {
        if (file) file->Close();
    }

    uint64_t ReceivedBytes() const { return receivedBytes; }

    // These two are for when the request is over.
    void Close() {
        if (file) file->Close();
    }
    std::optional<Outcome> Refusal() const { return refusal; }

private:
    bool StartsAtResumePoint(const ResponseHead& head) const {
        const auto range = head.Header("Content-Range");
        return !range || ToLower(*range).starts_with(fmt::format("bytes {}-", resume));
    }

    const std::string path;
    std::optional<Files::File> file;
    const uint64_t resume;
    const uint64_t room;
    std::atomic<uint64_t> receivedBytes = 0;
    std::optional<Outcome> refusal;
};

// Until the response begins, only the request's own time-out applies. After that a transfer has stalled when no byte
// came for the stall limit, or fewer than the floor's worth over it: a byte now and then is not progress enough.
class StallWatch {
public:
    // What has stalled, or nothing.
    std::optional<std::string> Stall(bool responseBegan, uint64_t received, double now) {
        if (received > lastReceived || (responseBegan && !lastProgress)) lastProgress = now;
        if (lastProgress && !window) window = Window{now, lastReceived};
        lastReceived = received;
        if (lastProgress && now - *lastProgress >= DownloadStallTimeoutSeconds) {
            return fmt::format("no data received for {} seconds", DownloadStallTimeoutSeconds);
        }
        if (!window || now - window->start < DownloadStallTimeoutSeconds) return std::nullopt;
        if (received - window->received < DownloadStallTimeoutSeconds * MinimumBytesPerSecond) {
            return fmt::format("less than {} bytes a second for {} seconds", MinimumBytesPerSecond,
                               DownloadStallTimeoutSeconds);
        }
        window = Window{now, received};
        return std::nullopt;
    }

private:
    struct Window {
        double start;
        uint64_t received;
    };
    uint64_t lastReceived = 0;
    std::optional<double> lastProgress;
    std::optional<Window> window;
};

WebRequest ResourceRequest(std::string url, double timeout, std::shared_ptr<DownloadHandler> handler) {
    auto request = WebRequest::Get(std::move(url));
    request.SetRedirectLimit(0);
    request.SetTimeout(timeout);
    request.SetDownloadHandler(std::move(handler));
    return request;
}

Reply ReplyOf(const WebRequest& request) {
    const int status = request.ResponseCode();
    if (request.Succeeded() && IsSuccess(status)) return {Outcome::Received, status};
    return {Outcome::Failed, status, request.Succeeded() ? "Unexpected status" : request.Error()};
}

uint64_t ContentLength(const WebRequest& request) {
    return ParseInteger<uint64_t>(request.GetResponseHeader("Content-Length").value_or("")).value_or(0);
}

std::string EscapeRelativePath(std::string_view relativePath) {
    std::vector<std::string> segments;
    for (const std::string_view segment : Split(relativePath, "/")) segments.push_back(EscapeUrlComponent(segment));
    return Join(segments, "/");
}

}  // namespace

std::string ReleaseFolder::UrlOf(std::string_view relativePath) const {
    return fmt::format("{}{}?v={}", url, EscapeRelativePath(relativePath), manifestHash);
}

std::string Reply::ErrorWithStatus() const {
    return outcome == Outcome::Stalled ? error : fmt::format("{} (HTTP {})", error, status);
}

Task<Reply> FetchDocument(std::string url, uint64_t limit) {
    const auto buffer = std::make_shared<BoundedResourceText>(limit);
    auto request = ResourceRequest(std::move(url), DocumentTimeoutSeconds, buffer);
    co_await request.Send();
    Reply reply = ReplyOf(request);
    if (buffer->Overflowed()) reply = {Outcome::TooLong, reply.status, fmt::format("more than {} bytes", limit)};
    if (reply) reply.body = buffer->TakeData();
    co_return reply;
}

Task<Reply> FetchFile(FileOrder order, DownloadProgress& progress) {
    const auto handler = std::make_shared<ResumableFileDownloadHandler>(order);
    auto request = ResourceRequest(order.url, RequestTimeoutSeconds, handler);
    request.SetLanes(progress.Lanes());
    if (order.resume > 0) request.SetRequestHeader("Range", fmt::format("bytes={}-", order.resume));
    const auto active = progress.BeginRequest(
        {.BaseBytes = order.resume, .PhysicalLength = order.length, .LogicalLength = order.logicalLength});
    const ScopeExit ended([&] { progress.EndRequest(active); });
    request.Send();

    StallWatch watch;
    std::optional<std::string> stalled;
    for (bool done = false; !done && !stalled;) {
        co_await NextFrame();
        done = request.IsDone();
        active->ReceivedBytes = handler->ReceivedBytes();
        if (active->PhysicalLength == 0) active->PhysicalLength = ContentLength(request);
        if (!done)
            stalled = watch.Stall(request.ResponseCode() > 0, active->ReceivedBytes, Time::RealtimeSinceStartup());
    }
    request.Abort();
    if (const auto failure = request.HandlerFailure()) std::rethrow_exception(failure);
    handler->Close();

    const int status = request.ResponseCode();
    if (stalled) co_return Reply{Outcome::Stalled, status, std::move(*stalled)};
    if (handler->Refusal() == Outcome::TooLong) {
        co_return Reply{Outcome::TooLong, status, fmt::format("more than {} bytes", order.limit)};
    }
    co_return handler->Refusal() ? Reply{*handler->Refusal(), status} : ReplyOf(request);
}

}  // namespace torvane::DirectHotUpdateManager

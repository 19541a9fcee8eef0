#include "sandbox/http_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <ranges>
#include <thread>

#include "base/files.h"
#include "base/pattern.h"
#include "base/text.h"
#include "sandbox/http_listener.h"

namespace torvane::sandbox {
namespace {

using Buffer = std::span<uint8_t>;

Buffer AtMost(Buffer buffer, uint64_t size) { return buffer.first(std::min<uint64_t>(buffer.size(), size)); }

Response NotFound() { return Response::Text("Not found.", 404); }

Reply Open(Response response) {
    Reply reply{response.status, response.contentType, response.headers};
    if (response.file.empty()) {
        reply.length = response.body.size();
        reply.read = [body = std::move(response.body)](uint64_t offset, Buffer buffer) {
            return body.copy(reinterpret_cast<char*>(buffer.data()), buffer.size(), offset);
        };
        return reply;
    }
    if (!Files::Exists(response.file)) return Open(NotFound());
    const auto file = std::make_shared<std::ifstream>(response.file, std::ios::binary | std::ios::ate);
    if (!*file) return Open(NotFound());
    reply.length = file->tellg();
    reply.read = [file](uint64_t offset, Buffer buffer) -> size_t {
        return file->seekg(offset).read(reinterpret_cast<char*>(buffer.data()), buffer.size()).gcount();
    };
    return reply;
}

// Serves "bytes=first-" and "bytes=first-last". Any other range is ignored, as a server may.
Reply WithRange(Reply reply, std::string_view range) {
    static const Pattern form(R"(^bytes=(\d{1,18})-(\d{0,18})$)");
    const auto match = form.Find(range);
    if (!match || reply.status != 200) return reply;
    const uint64_t first = *ParseInteger<uint64_t>((*match)[1]);
    const uint64_t last = std::min(ParseInteger<uint64_t>((*match)[2]).value_or(reply.length), reply.length - 1);
    if (first >= reply.length || first > last) {
        return Open({.status = 416, .headers = {{"Content-Range", fmt::format("bytes */{}", reply.length)}}});
    }
    reply.status = 206;
    reply.headers["Content-Range"] = fmt::format("bytes {}-{}/{}", first, last, reply.length);
    reply.length = last - first + 1;
    reply.read = [read = std::move(reply.read), first](uint64_t at, Buffer buffer) { return read(first + at, buffer); };
    return reply;
}

}  // namespace

std::string Request::Header(std::string_view name) const {
    const auto found = headers.find(ToLower(name));
    return found == headers.end() ? "" : found->second;
}

std::string Request::Query(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? "" : found->second;
}

class HttpServer::State {
public:
    struct RouteEntry {
        std::string method;
        std::string path;
        Handler handler;
    };
    struct FaultEntry {
        std::string pathPart;
        Fault fault;
        int timesLeft;
    };

    explicit State(const Identity& identity)
        : listener(
              std::make_unique<HttpListener>(identity, [this](const Request& request) { return Answer(request); })),
          port(listener->Port()) {}

    mutable std::mutex mutex;
    std::vector<RouteEntry> routes;
    std::vector<FaultEntry> faults;
    std::vector<Request> requests;
    bool keepRequests = true;
    // Answers that hang or stall wait for one of these two to change.
    int clearings = 0;
    bool stopped = false;
    std::condition_variable changed;

    std::unique_ptr<HttpListener> listener;
    const int port;

private:
    Reply Answer(const Request& request) {
        std::unique_lock lock(mutex);
        if (keepRequests) requests.push_back(request);
        const std::optional<Fault> fault = TakeFault(request.path);
        const Handler handler = FindHandler(request);
        const int since = clearings;
        lock.unlock();

        const auto suffers = [&](Fault::Kind kind) { return fault && fault->kind == kind; };
        if (suffers(Fault::Kind::Replace)) return Open(fault->response);
        if (suffers(Fault::Kind::Hang) && !AwaitClearing(since)) return Open(Response::Text("Stopped.", 503));
        Reply reply;
        try {
            reply = Open(handler ? handler(request) : NotFound());
        } catch (const std::exception& error) {
            return Open(Response::Text(error.what(), 500));
        }
        if (request.method == "GET" && !suffers(Fault::Kind::IgnoreRange)) {
            reply = WithRange(std::move(reply), request.Header("Range"));
        }
        if (fault) SpoilBody(reply, fault->kind, fault->amount, since);
        return reply;
    }

    std::optional<Fault> TakeFault(std::string_view path) {
        for (FaultEntry& entry : faults) {
            if (entry.timesLeft <= 0 || !Contains(path, entry.pathPart)) continue;
            if (entry.timesLeft != Always) --entry.timesLeft;
            return entry.fault;
        }
        return std::nullopt;
    }

    Handler FindHandler(const Request& request) const {
        for (const RouteEntry& route : routes | std::views::reverse) {
            const bool fits =
                route.path.ends_with('/') ? request.path.starts_with(route.path) : request.path == route.path;
            if (fits && route.method == request.method) return route.handler;
        }
        return nullptr;
    }

    // False when the server stopped instead.
    bool AwaitClearing(int since) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopped || clearings != since; });
        return !stopped;
    }

    void SpoilBody(Reply& reply, Fault::Kind kind, uint64_t amount, int since) {
        const auto read = reply.read;
        if (kind == Fault::Kind::Cut || kind == Fault::Kind::Stall) {
            reply.read = [=, this](uint64_t offset, Buffer buffer) -> size_t {
                if (offset < amount) return read(offset, AtMost(buffer, amount - offset));
                return kind == Fault::Kind::Stall && AwaitClearing(since) ? read(offset, buffer) : 0;
            };
        } else if (kind == Fault::Kind::Slow) {
            reply.read = [=](uint64_t offset, Buffer buffer) {
                constexpr int PiecesPerSecond = 25;
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 / PiecesPerSecond));
                return read(offset, AtMost(buffer, std::max<uint64_t>(amount / PiecesPerSecond, 1)));
            };
        } else if (kind == Fault::Kind::Tamper) {
            reply.read = [=](uint64_t offset, Buffer buffer) {
                const size_t count = read(offset, buffer);
                if (amount >= offset && amount - offset < count) buffer[amount - offset] ^= 0xFF;
                return count;
            };
        } else if (kind == Fault::Kind::Pad) {
            reply.read = [read, end = reply.length](uint64_t offset, Buffer buffer) {
                if (offset < end) return read(offset, AtMost(buffer, end - offset));
                std::ranges::fill(buffer, '#');
                return buffer.size();
            };
            reply.length += std::min(amount, uint64_t{1} << 62);
        }
    }
};

HttpServer::HttpServer(const Identity& identity) : state(std::make_unique<State>(identity)) {}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Port() const { return state->port; }

void HttpServer::Stop() {
    std::unique_lock lock(state->mutex);
    const auto listener = std::move(state->listener);
    state->stopped = true;
    state->changed.notify_all();
    lock.unlock();
}

void HttpServer::Route(std::string method, std::string path, Handler handler) {
    // Requests share the one handler, so that what it keeps between them lasts.
    Handler shared = [kept = std::make_shared<Handler>(std::move(handler))](const Request& r) { return (*kept)(r); };
    const std::lock_guard lock(state->mutex);
    state->routes.push_back({std::move(method), std::move(path), std::move(shared)});
}

void HttpServer::ServeFolder(std::string path, std::string folder) {
    Route("GET", path, [skipped = path.size(), folder = std::move(folder)](const Request& request) {
        const auto file = Files::Inside(folder, std::string_view(request.path).substr(skipped));
        return file ? Response::File(*file) : NotFound();
    });
}

void HttpServer::Inject(std::string pathPart, Fault fault, int times) {
    const std::lock_guard lock(state->mutex);
    state->faults.push_back({std::move(pathPart), std::move(fault), times});
}

void HttpServer::ClearFaults() {
    const std::lock_guard lock(state->mutex);
    state->faults.clear();
    ++state->clearings;
    state->changed.notify_all();
}

std::vector<Request> HttpServer::Requests(std::string_view pathPart) const {
    const std::lock_guard lock(state->mutex);
    std::vector<Request> found;
    for (const Request& request : state->requests) {
        if (Contains(request.path, pathPart)) found.push_back(request);
    }
    return found;
}

void HttpServer::ClearRequests() {
    const std::lock_guard lock(state->mutex);
    state->requests.clear();
}

void HttpServer::KeepRequests(bool keep) {
    const std::lock_guard lock(state->mutex);
    state->keepRequests = keep;
}

}  // namespace torvane::sandbox

// A real web server on a free loopback port, which can be told to misbehave.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/keys.h"

namespace torvane::sandbox {

struct Request {
    struct FormPart {
        std::string content;
        std::string fileName;
        std::string contentType;
    };

    // "" when there is none. The header's name may be in any case.
    std::string Header(std::string_view name) const;
    std::string Query(const std::string& name) const;

    std::string method;
    std::string target;  // path and query, as they were sent
    std::string path;    // unescaped
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // empty for a multipart form
    std::map<std::string, FormPart> form;
    bool secure = false;  // it came over TLS
    int connection = 0;   // counts the server's connections, from 1
};

struct Response {
    static Response Text(std::string body, int status = 200) { return {status, std::move(body)}; }
    static Response JsonText(std::string body, int status = 200) {
        return {status, std::move(body), "application/json"};
    }
    // Streams the file, or answers 404.
    static Response File(std::string path) {
        return {.contentType = "application/octet-stream", .file = std::move(path)};
    }

    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::map<std::string, std::string> headers;
    std::string file;  // sent in place of `body`
};

// One way to get an answer wrong. Offsets count from the start of the body that is sent.
struct Fault {
    enum class Kind { Hang, Stall, Slow, Cut, Tamper, Pad, IgnoreRange, Replace };

    // Sends nothing until the faults are cleared, and then answers.
    static Fault Hang() { return {Kind::Hang}; }
    // Sends the headers and that many bytes, and the rest once the faults are cleared.
    static Fault Stall(uint64_t afterBytes = 0) { return {Kind::Stall, afterBytes}; }
    // Sends the body at about that rate.
    static Fault Slow(uint64_t bytesPerSecond) { return {Kind::Slow, bytesPerSecond}; }
    // Closes the connection after that many bytes.
    static Fault Cut(uint64_t afterBytes = 0) { return {Kind::Cut, afterBytes}; }
    // Inverts one byte.
    static Fault Tamper(uint64_t offset = 0) { return {Kind::Tamper, offset}; }
    // Sends that many bytes more than it should. They are made as they are sent, so any number will do.
    static Fault Pad(uint64_t extraBytes) { return {Kind::Pad, extraBytes}; }
    // Answers a range request with 200 and the whole body.
    static Fault IgnoreRange() { return {Kind::IgnoreRange}; }
    // These three answer in place of the route.
    static Fault Answer(Response response) { return {Kind::Replace, 0, std::move(response)}; }
    static Fault Status(int status) { return Answer(Response::Text("The sandbox was told to say so.", status)); }
    static Fault Redirect(std::string location, int status = 302) {
        return Answer({.status = status, .body = "Moved.", .headers = {{"Location", std::move(location)}}});
    }

    Kind kind;
    uint64_t amount = 0;
    Response response;
};

// Speaks HTTPS and plain HTTP on the same port, with a thread for each connection. Any thread may call its members at
// any time. A GET with a "Range" header gets its part of whatever would have been answered with 200.
class HttpServer {
public:
    // Runs on a connection's thread, perhaps on several at once. What it raises is answered with 500.
    using Handler = std::function<Response(const Request&)>;
    static constexpr int Always = std::numeric_limits<int>::max();

    explicit HttpServer(const Identity& identity);
    ~HttpServer();

    int Port() const;
    // Closes every connection and waits for the handlers; the port then refuses. The destructor does this too.
    void Stop();

    // A path that ends in "/" stands for everything below it. The route added last is asked first; without one the
    // answer is 404.
    void Route(std::string method, std::string path, Handler handler);
    // Serves the files below `folder` at `path`, which ends in "/".
    void ServeFolder(std::string path, std::string folder);

    // Spoils the next `times` answers to requests whose path holds `pathPart`. An answer suffers one fault at most:
    // the earliest that fits.
    void Inject(std::string pathPart, Fault fault, int times = Always);
    // Forgets the faults, and lets the answers that hang or stall go on.
    void ClearFaults();

    // The requests so far whose path holds `pathPart`, in the order they arrived.
    std::vector<Request> Requests(std::string_view pathPart = "") const;
    void ClearRequests();
    // Whether requests are kept for `Requests`, as they are at first. A server that runs for long turns this off.
    void KeepRequests(bool keep);

private:
    class State;
    std::unique_ptr<State> state;
};

}  // namespace torvane::sandbox

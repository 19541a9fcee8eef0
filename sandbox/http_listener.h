// The sockets and the wire format under `HttpServer`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "sandbox/http_server.h"

namespace torvane::sandbox {

// A response whose body is made while it is sent.
struct Reply {
    int status = 200;
    std::string contentType;
    std::map<std::string, std::string> headers;
    uint64_t length = 0;
    // Fills the start of `buffer` with the bytes from `offset` on and says how many. 0 cuts the connection.
    std::function<size_t(uint64_t offset, std::span<uint8_t> buffer)> read;
};

class HttpListener {
public:
    HttpListener(const Identity& identity, std::function<Reply(const Request&)> answer);
    // Closes every connection and waits for their threads.
    ~HttpListener();

    int Port() const;

private:
    class Server;
    std::unique_ptr<Server> server;
};

}  // namespace torvane::sandbox

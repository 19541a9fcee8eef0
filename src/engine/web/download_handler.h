// Where the body of a web response goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace torvane {

// The status line and headers of a response.
struct ResponseHead {
    // The value of the first header of that name, whatever its case.
    std::optional<std::string> Header(std::string_view name) const;

    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Takes a body as it streams in. The web client calls it on the network thread, one call at a time, and never again
// once the request is done or `Abort` has returned; until then the main thread may read only what is atomic. What a
// call raises fails the request with that message, and `WebRequest::HandlerFailure` keeps it.
//
// A redirect never reaches a handler. An error's body does, unless `WantsBody` says no.
class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // Once, before any data. False ends the request here, without a network error: its status tells the rest.
    virtual bool WantsBody(const ResponseHead&) { return true; }
    // `data` is never empty. False refuses it, which fails the request as a network error.
    virtual bool ReceiveData(ByteView data) = 0;
    // The whole body has arrived. Not called for a request that failed or whose body was not wanted.
    virtual void CompleteContent() {}
};

// Keeps the body in memory, and refuses it as soon as it passes `maxBytes`.
class DownloadBuffer : public DownloadHandler {
public:
    static constexpr size_t DefaultMaxBytes = 64 << 20;

    explicit DownloadBuffer(size_t maxBytes = DefaultMaxBytes) : maxBytes(maxBytes) {}

    bool ReceiveData(ByteView data) override;

    const Bytes& Data() const { return bytes; }
    Bytes TakeData() { return std::move(bytes); }
    // Whether data was refused for passing the cap.
    bool Overflowed() const { return overflowed; }

private:
    size_t maxBytes;
    Bytes bytes;
    bool overflowed = false;
};

}  // namespace torvane

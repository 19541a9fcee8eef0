// The game packet as the server sees it. It shares no code with the app's, so that each checks the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace torvane::sandbox {

struct Packet {
    // Nothing for a frame whose length is wrong. The body is unmasked and otherwise left as it came.
    static std::optional<Packet> Decode(ByteView frame);
    // With `isEncoded` 1 the body is compressed on the way.
    Bytes Encode() const;

    uint8_t protocolVersion = 1;
    uint8_t requestType = 0;
    uint8_t codecType = 0;
    int32_t commandId = 0;
    int32_t requestId = 0;
    int32_t timeout = 0;
    int64_t isEncoded = 0;
    std::string body;

    bool operator==(const Packet&) const = default;
};

}  // namespace torvane::sandbox

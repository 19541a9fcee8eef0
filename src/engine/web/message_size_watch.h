#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace torvane {

// Follows what a WebSocket server sends, from its HTTP answer on, to learn the size of the first message that is too
// large. Beast refuses such a message at its frame header but does not say what size the header announced.
class MessageSizeWatch {
public:
    explicit MessageSizeWatch(uint64_t limit) : limit(limit) {}

    void Feed(ByteView bytes);
    // What the frames of the newest message have announced so far. It stops changing once it is above the limit.
    uint64_t Announced() const { return announced; }
    // Whether a frame, or a message of several, has begun and not yet ended.
    bool Midway() const { return lastHttpBytes == BlankLine && (headerBytes > 0 || length > 0 || unfinished); }

private:
    static constexpr uint32_t BlankLine = 0x0D0A0D0A;

    void TakeHeaderByte(uint8_t byte);

    const uint64_t limit;
    uint64_t announced = 0;
    uint32_t lastHttpBytes = 0;  // the last four, until they are the blank line
    int headerBytes = 0;         // seen so far of the frame's header
    int headerSize = 0;
    int opcode = 0;
    bool final = false;
    bool unfinished = false;  // a data frame without the final bit has come, and not yet the last of its message
    uint64_t length = 0;      // while the header is read, its length field; then the payload still to come
};

}  // namespace torvane

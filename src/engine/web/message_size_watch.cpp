#include "engine/web/message_size_watch.h"

#include <algorithm>

namespace torvane {

void MessageSizeWatch::Feed(ByteView bytes) {
    while (!bytes.empty() && announced <= limit) {
        size_t taken = 1;
        if (lastHttpBytes != BlankLine) {
            lastHttpBytes = lastHttpBytes << 8 | bytes[0];
        } else if (headerBytes == 0 && length > 0) {
            taken = std::min<uint64_t>(length, bytes.size());
            length -= taken;
        } else {
            TakeHeaderByte(bytes[0]);
        }
        bytes = bytes.subspan(taken);
    }
}

// A server's frames have no mask, so a header is the opcode, a 7-bit length and perhaps a longer one.
void MessageSizeWatch::TakeHeaderByte(uint8_t byte) {
    if (++headerBytes == 1) {
        opcode = byte & 0x0F;
        final = (byte & 0x80) != 0;
        return;
    }
    if (headerBytes == 2) {
        const int shortLength = byte & 0x7F;
        headerSize = shortLength == 127 ? 10 : shortLength == 126 ? 4 : 2;
        length = headerSize == 2 ? shortLength : 0;
    } else {
        length = length << 8 | byte;
    }
    if (headerBytes < headerSize) return;

    headerBytes = 0;
    constexpr int Continuation = 0, FirstControlOpcode = 8;
    if (opcode >= FirstControlOpcode) return;
    unfinished = !final;
    const uint64_t earlier = opcode == Continuation ? announced : 0;
    announced = earlier + std::min(length, UINT64_MAX - earlier);
}

}  // namespace torvane

/*
 * Converts between a Packet and its frame, a packed 27-byte header followed by a masked body.
 * Decode and Encode apply the same XOR mask, so each undoes the other's, but only Encode deals
 * with compression.
 */
#include "sandbox/packet.h"

#include <bit>
#include <cstring>

#include "base/compression.h"

namespace torvane::sandbox {
namespace {

// The header is copied to and from the frame as raw memory, so the byte order of the host is that
// of the wire.
static_assert(std::endian::native == std::endian::little);
struct [[gnu::packed]] Header {
    uint8_t protocolVersion, requestType, codecType;
    int32_t commandId, requestId, timeout;
    int64_t isEncoded;
    int32_t length;
};
static_assert(sizeof(Header) == 27);

}  // namespace

std::optional<Packet> Packet::Decode(ByteView frame) {
    Header h;
    if (frame.size() < sizeof h) return std::nullopt;
    std::memcpy(&h, frame.data(), sizeof h);
    std::string body(AsText(frame.subspan(sizeof h)));
    if (h.length != std::ssize(body)) return std::nullopt;
    // The mask is the low byte of the length: 300 bytes (0x12C) are masked with 0x2C, and 256
    // bytes with 0, which changes nothing.
    for (char& c : body) c ^= static_cast<char>(h.length);
    return Packet{h.protocolVersion, h.requestType, h.codecType, h.commandId,
                  h.requestId,       h.timeout,     h.isEncoded, std::move(body)};
}

Bytes Packet::Encode() const {
    Bytes frame = isEncoded == 1 ? Deflate(AsBytes(body), Wrapping::Gzip) : ToBytes(body);
    // Taken after compression, since the header and the mask both go by the length as sent.
    const auto length = static_cast<int32_t>(frame.size());
    for (uint8_t& byte : frame) byte ^= static_cast<uint8_t>(length);
    const Header h{protocolVersion, requestType, codecType, commandId, requestId, timeout, isEncoded, length};
    frame.insert(frame.begin(), sizeof h, 0);
    std::memcpy(frame.data(), &h, sizeof h);
    return frame;
}

}  // namespace torvane::sandbox

/*
 * Encodes and decodes binary buffers, among them whole game packets, and keeps shared counts of
 * both. Writes funnel into WriteBytes, which checks the mode and appends to `stream`; reads go
 * through ReadBytesByLength or ReadByte, which check what is left and advance `position`.
 * CreateNetworkPackage and ReadNetworkBody are the two halves of the packet codec: one masks the
 * body behind a plain header, the other takes the mask off and inflates if told to. The header has
 * to be read first, since it supplies the length and the flag that ReadNetworkBody needs.
 */
#include "net/byte_buffer.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <limits>

#include "base/errors.h"
#include "base/text.h"
#include "engine/scene/engine.h"
#include "net/zlib_manager.h"

namespace torvane {
namespace {

// The mask is the low byte of the body's length on the wire. Applying it again takes it off.
void Mask(std::span<uint8_t> body) {
    // A body of 300 bytes gives 300 - 256 = 44.
    const auto mask = static_cast<uint8_t>(body.size());
    for (uint8_t& byte : body) byte ^= mask;
}

}  // namespace

ByteBuffer::Counters& ByteBuffer::Statistics() { return Slot<Counters>(); }

ByteBuffer::ByteBuffer(std::optional<Bytes> data) : isReader(data.has_value()) {
    if (data) stream = std::move(*data);
    Counters& counters = Statistics();
    ++counters.TotalCreatedBufferCount;
    // Keeps this buffer's own count, as other threads may change the counter at once. A failed
    // exchange reloads `peak`, so the loop ends when this count is stored or another thread has
    // stored one at least as high.
    const int32_t active = ++counters.ActiveBufferCount;
    int32_t peak = counters.PeakActiveBufferCount;
    while (peak < active && !counters.PeakActiveBufferCount.compare_exchange_weak(peak, active)) {
    }
}

template <class T>
void ByteBuffer::WriteLittleEndian(T value) {
    std::array<uint8_t, sizeof(T)> bytes;
    // The lowest byte goes first: 0x1234 as a short becomes 34 12.
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> 8 * i);
    WriteBytes(bytes);
}

template <class T>
T ByteBuffer::ReadLittleEndian() {
    // The whole width is checked before `position` moves, so a value that is cut short consumes
    // nothing.
    const ByteView bytes = ReadBytesByLength(sizeof(T));
    uint64_t value = 0;
    // Each byte is widened before the shift, because shifting an int by 32 or more is undefined.
    // The final cast restores the sign: FE FF FF FF read as int32_t is -2.
    for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t{bytes[i]} << 8 * i;
    return static_cast<T>(value);
}

uint64_t ByteBuffer::ReadBigEndian(int width) {
    uint64_t value = 0;
    while (width-- > 0) value = value << 8 | ReadByte();
    return value;
}

// The function-level try makes each failure count once, whether an argument is refused or an
// allocation fails, and the caller still gets the exception.
std::shared_ptr<ByteBuffer> ByteBuffer::CreateNetworkPackage(uint8_t protocolVersion, uint8_t requestType,
                                                             uint8_t codecType, int32_t commandId, int32_t requestId,
                                                             int32_t timeout, int64_t isEncoded,
                                                             std::optional<std::string_view> content) try {
    if (!content) throw ArgumentNullException("content");
    if (isEncoded != 0) throw ArgumentException("Outgoing compressed network bodies are not supported");
    const std::string_view body = *content;
    // The limit is 8 MiB less the 27 header bytes, so a whole packet is at most 8 MiB and the
    // length fits the 32-bit count.
    if (body.size() > MaximumNetworkBodyBytes) {
        throw InvalidDataException(
            fmt::format("Outgoing network body exceeds limit: {} > {}", body.size(), MaximumNetworkBodyBytes));
    }

    Bytes storage;
    storage.reserve(NetworkHeaderBytes + body.size());
    auto packet = std::make_shared<ByteBuffer>();
    // The moved vector keeps its reserved capacity, so none of the writes below reallocates.
    packet->stream = std::move(storage);
    // The order of the writes is the wire layout: three bytes at 0 to 2, three ints at 3, 7 and
    // 11, the long at 15, the body's length at 23 and the body at 27.
    for (const uint8_t field : {protocolVersion, requestType, codecType}) packet->WriteByte(field);
    for (const int32_t field : {commandId, requestId, timeout}) packet->WriteInt(field);
    packet->WriteLong(isEncoded);
    packet->WriteBytesAndLength(AsBytes(body));
    // Only the body is masked. The header stays plain because the receiver needs the length in it
    // to derive the mask.
    Mask(std::span(packet->stream).subspan(NetworkHeaderBytes));

    ++Statistics().BuiltNetworkPacketCount;
    Statistics().BuiltNetworkPacketByteCount += packet->GetLength();
    return packet;
} catch (const std::exception&) {
    ++Statistics().FailedNetworkPacketBuildCount;
    throw;
}

// Expects `position` at the first byte of the body. A negative length is refused by
// ReadBytesByLength, and any `isEncoded` other than 1 is taken as plain text.
std::string ByteBuffer::ReadNetworkBody(int32_t length, int64_t isEncoded) try {
    if (length > MaximumNetworkBodyBytes) {
        throw InvalidDataException(fmt::format("Network body exceeds limit: {} > {}", length, MaximumNetworkBodyBytes));
    }
    // The mask comes off a copy, so that the packet can be read again after `ReSetPosition`.
    std::string text(AsText(ReadBytesByLength(length)));
    Mask({reinterpret_cast<uint8_t*>(text.data()), text.size()});

    Counters& counters = Statistics();
    if (isEncoded == 1) {
        // The mask covers the compressed bytes, so it has to be off before inflating. The second
        // argument bounds the inflated size, which the length on the wire does not limit.
        text = AsText(ZlibManager::deCompressBytes(AsBytes(text), MaximumDecodedNetworkBodyBytes));
        ++counters.CompressedNetworkBodyCount;
    }
    if (!IsValidUtf8(text)) throw FormatException("Network body is not valid UTF-8");

    ++counters.DecodedNetworkBodyCount;
    // Input is the length on the wire, output the length after inflating. Both are added only once
    // the text has passed the UTF-8 check.
    counters.DecodedNetworkInputByteCount += length;
    counters.DecodedNetworkOutputByteCount += std::ssize(text);
    return text;
} catch (const std::exception&) {
    ++Statistics().FailedNetworkBodyCount;
    throw;
}

void ByteBuffer::WriteByte(uint8_t v) { WriteLittleEndian(v); }
void ByteBuffer::WriteShort(uint16_t v) { WriteLittleEndian(v); }
void ByteBuffer::WriteInt(int32_t v) { WriteLittleEndian(v); }
void ByteBuffer::WriteLong(int64_t v) { WriteLittleEndian(v); }
// Swapping first makes the little-endian writer put out big-endian bytes: 1.0f is 0x3F800000 and
// is written as 3F 80 00 00.
void ByteBuffer::WriteFloat(float v) { WriteLittleEndian(__builtin_bswap32(std::bit_cast<uint32_t>(v))); }
void ByteBuffer::WriteDouble(double v) { WriteLittleEndian(__builtin_bswap64(std::bit_cast<uint64_t>(v))); }

void ByteBuffer::WriteString(std::string_view v) {
    // The count is in bytes, not characters, and is checked before anything is written, so a
    // refused string leaves the buffer as it was.
    if (v.size() > std::numeric_limits<uint16_t>::max()) {
        throw InvalidDataException(fmt::format("ByteBuffer string exceeds 65535 UTF-8 bytes: {}", v.size()));
    }
    WriteShort(static_cast<uint16_t>(v.size()));
    WriteBytes(AsBytes(v));
}

void ByteBuffer::WriteBytesAndLength(ByteView v) {
    WriteInt(static_cast<int32_t>(v.size()));
    WriteBytes(v);
}

void ByteBuffer::WriteBytes(ByteView v) {
    RequireWriter();
    stream.insert(stream.end(), v.begin(), v.end());
}

uint8_t ByteBuffer::ReadByte() {
    RequireOpen();
    if (!CanRead()) throw IOException("ByteBuffer has no remaining byte");
    return stream[position++];
}

uint16_t ByteBuffer::ReadShort() { return ReadLittleEndian<uint16_t>(); }
int32_t ByteBuffer::ReadInt() { return ReadLittleEndian<int32_t>(); }
int64_t ByteBuffer::ReadLong() { return ReadLittleEndian<int64_t>(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(static_cast<uint32_t>(ReadBigEndian(4))); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadBigEndian(8)); }
std::string ByteBuffer::ReadString() { return DecodeUtf8(ReadBytesByLength(ReadShort())); }
ByteView ByteBuffer::ReadBytes() { return ReadBytesByLength(ReadInt()); }

ByteView ByteBuffer::ReadBytesByLength(int32_t length) {
    RequireOpen();
    if (!isReader) throw InvalidOperationException("ByteBuffer is a writer and cannot be read");
    if (length < 0) throw InvalidDataException(fmt::format("ByteBuffer length cannot be negative: {}", length));
    // Must come before the subspan, which is undefined beyond the end of the data.
    if (length > GetRemainingLength()) {
        throw IOException(fmt::format("ByteBuffer expected {} bytes, remaining {}", length, GetRemainingLength()));
    }
    const ByteView bytes = ByteView(stream).subspan(position, length);
    position += length;
    return bytes;
}

void ByteBuffer::ReSetPosition() {
    RequireOpen();
    position = 0;
}

ByteView ByteBuffer::ToBytes() const {
    RequireWriter();
    return stream;
}

Bytes ByteBuffer::TakeBytes() {
    RequireWriter();
    // The bytes are moved out before Close, which would free them; Close then takes the buffer off
    // the active count.
    Bytes bytes = std::move(stream);
    Close();
    return bytes;
}

void ByteBuffer::Close() {
    // The exchange lets a single caller through, so the active count drops once per buffer however
    // often it is closed.
    if (closed.exchange(true)) return;
    // Assigning a new vector frees the memory, whereas clear() would keep the capacity.
    stream = Bytes();
    --Statistics().ActiveBufferCount;
}

void ByteBuffer::RequireOpen() const {
    if (closed) throw ObjectDisposedException("ByteBuffer");
}

void ByteBuffer::RequireWriter() const {
    // Checked first, so that a closed reader is reported as closed and not as the wrong mode.
    RequireOpen();
    if (isReader) throw InvalidOperationException("ByteBuffer is a reader and holds nothing written");
}

}  // namespace torvane

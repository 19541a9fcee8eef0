// The buffer that passes between the game connection and the scripts, and the codec of the game packet.
// docs/network.md gives the packet's layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace torvane {

// A buffer is a writer or a reader for all its life. Integers are little-endian; floats and doubles are big-endian.
// Reading past the end raises IOException; using the wrong mode or a closed buffer, InvalidOperationException.
//
// It is shared through `std::shared_ptr` and used by one thread at a time. Its last user closes it; one that is only
// dropped frees its bytes but stays counted as active, which is how a script's leak shows.
class ByteBuffer {
public:
    static constexpr int NetworkHeaderBytes = 27;
    static constexpr int MaximumNetworkBodyBytes = 8 * 1024 * 1024 - NetworkHeaderBytes;
    static constexpr int MaximumDecodedNetworkBodyBytes = 16 * 1024 * 1024;

    struct Counters {
        std::atomic<int32_t> ActiveBufferCount, PeakActiveBufferCount;
        std::atomic<int64_t> TotalCreatedBufferCount;
        std::atomic<int64_t> DecodedNetworkBodyCount, CompressedNetworkBodyCount, FailedNetworkBodyCount;
        std::atomic<int64_t> DecodedNetworkInputByteCount, DecodedNetworkOutputByteCount;
        std::atomic<int64_t> BuiltNetworkPacketCount, BuiltNetworkPacketByteCount, FailedNetworkPacketBuildCount;
    };
    // Those of all the buffers of this run.
    static Counters& Statistics();

    // A reader that takes `data` over, or without data an empty writer.
    explicit ByteBuffer(std::optional<Bytes> data = std::nullopt);

    // A writer that holds one whole packet, in a single allocation of exactly its size. `isEncoded` must be 0.
    static std::shared_ptr<ByteBuffer> CreateNetworkPackage(uint8_t protocolVersion, uint8_t requestType,
                                                            uint8_t codecType, int32_t commandId, int32_t requestId,
                                                            int32_t timeout, int64_t isEncoded,
                                                            std::optional<std::string_view> content);
    // The text of the body whose header has just been read: unmasked, inflated when `isEncoded` is 1, strict UTF-8.
    std::string ReadNetworkBody(int32_t length, int64_t isEncoded);

    void WriteByte(uint8_t v);
    void WriteShort(uint16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // After a 16-bit count.
    void WriteString(std::string_view v);
    // After a 32-bit count.
    void WriteBytesAndLength(ByteView v);
    void WriteBytes(ByteView v);
    // Writes are never held back, so this only checks that the buffer is an open writer.
    void Flush() const { RequireWriter(); }

    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // Invalid UTF-8 becomes U+FFFD.
    std::string ReadString();
    // These two give views into the buffer, good until it is closed. The first reads a 32-bit count.
    ByteView ReadBytes();
    ByteView ReadBytesByLength(int32_t length);

    bool CanRead() const { return GetRemainingLength() > 0; }
    // Takes a reader back to its start.
    void ReSetPosition();
    int64_t GetLength() const { return closed ? 0 : std::ssize(stream); }
    int64_t GetRemainingLength() const { return closed || !isReader ? 0 : std::ssize(stream) - position; }

    // What a writer holds, good until its next write.
    ByteView ToBytes() const;
    // Closes a writer and gives its bytes away without a copy.
    Bytes TakeBytes();

    // Only the first call counts, from whichever thread it comes.
    void Close();
    bool IsClosed() const { return closed; }

private:
    void RequireOpen() const;
    void RequireWriter() const;
    template <class T>
    void WriteLittleEndian(T value);
    template <class T>
    T ReadLittleEndian();
    uint64_t ReadBigEndian(int width);

    Bytes stream;
    int64_t position = 0;  // of a reader
    const bool isReader;
    std::atomic<bool> closed = false;
};

}  // namespace torvane

#include "net/zlib_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/compression.h"
#include "net/byte_buffer.h"

namespace torvane {

Bytes ZlibManager::compressBytes(ByteView sourceByte) { return Deflate(sourceByte, Wrapping::Zlib); }

Bytes ZlibManager::deCompressBytes(std::optional<ByteView> sourceByte, std::optional<int32_t> maxOutputBytes) {
    if (!sourceByte) throw ArgumentNullException("sourceByte");
    const int32_t limit = maxOutputBytes.value_or(std::numeric_limits<int32_t>::max());
    if (limit < 0) throw ArgumentOutOfRangeException("maxOutputBytes cannot be negative");
    try {
        return Inflate(*sourceByte, Wrapping::Gzip, limit);
    } catch (const OutputLimitException&) {
        throw InvalidDataException(fmt::format("Decompressed payload exceeds limit: {} bytes", limit));
    }
}

void ZlibManager::CopyStream(ByteBuffer& input, ByteBuffer& output) {
    constexpr int64_t ChunkBytes = 2000;
    output.Flush();  // refuses an output that cannot be written before any input is used up
    do {
        const auto length = static_cast<int32_t>(std::min(ChunkBytes, input.GetRemainingLength()));
        output.WriteBytes(input.ReadBytesByLength(length));
    } while (input.CanRead());
}

}  // namespace torvane

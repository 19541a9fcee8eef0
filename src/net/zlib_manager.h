#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace torvane {

class ByteBuffer;

// Compression for the scripts and the packet buffer. The two directions speak different containers, as the game's
// servers do: the output of one is no input for the other. Scripts may construct one; it holds nothing.
struct ZlibManager {
    // To the zlib format.
    static Bytes compressBytes(ByteView sourceByte);
    // From the gzip format. InvalidDataException for damaged data, and as soon as the output would pass the cap.
    static Bytes deCompressBytes(std::optional<ByteView> sourceByte, std::optional<int32_t> maxOutputBytes = {});
    // Appends what is left in a reader to a writer.
    static void CopyStream(ByteBuffer& input, ByteBuffer& output);
};

}  // namespace torvane

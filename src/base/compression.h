// DEFLATE in its three wrappings. Any thread may call.
#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "base/errors.h"

namespace torvane {

enum class Wrapping { Raw, Zlib, Gzip };

// Raised as soon as the output would pass its cap, before more than the cap has been allocated.
class OutputLimitException : public InvalidDataException {
public:
    using InvalidDataException::InvalidDataException;
};

// At the default level.
Bytes Deflate(ByteView data, Wrapping wrapping);

// InvalidDataException for a damaged or truncated stream, or for bytes after its end. Gzip data may hold several
// members, whose contents follow one another.
Bytes Inflate(ByteView data, Wrapping wrapping, size_t maxBytes);

}  // namespace torvane

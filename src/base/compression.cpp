#include "base/compression.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>

#include "base/scope_exit.h"

namespace torvane {
namespace {

// zlib counts the bytes of one call in 32 bits.
constexpr size_t LargestStep = 1u << 30;

int WindowBits(Wrapping wrapping) {
    return wrapping == Wrapping::Raw ? -MAX_WBITS : wrapping == Wrapping::Gzip ? MAX_WBITS + 16 : MAX_WBITS;
}

z_stream StreamOver(ByteView data) {
    if (data.size() > LargestStep) throw ArgumentOutOfRangeException("The data is too large for one stream");
    return {.next_in = data.data(), .avail_in = static_cast<uInt>(data.size())};
}

}  // namespace

Bytes Deflate(ByteView data, Wrapping wrapping) {
    z_stream stream = StreamOver(data);
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(wrapping), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    const ScopeExit end([&] { deflateEnd(&stream); });

    Bytes output(deflateBound(&stream, data.size()));
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw InvalidOperationException("The data could not be compressed");
    output.resize(stream.total_out);
    return output;
}

Bytes Inflate(ByteView data, Wrapping wrapping, size_t maxBytes) {
    z_stream stream = StreamOver(data);
    if (inflateInit2(&stream, WindowBits(wrapping)) != Z_OK) throw std::bad_alloc();
    const ScopeExit end([&] { inflateEnd(&stream); });

    Bytes output;
    size_t filled = 0;  // `total_out` starts again with each member
    for (int result = Z_OK;;) {
        if (result == Z_STREAM_END) {
            if (stream.avail_in == 0) break;
            // RFC 1952 lets members follow one another; anything else after the end is no part of the data.
            if (wrapping != Wrapping::Gzip) {
                throw InvalidDataException("The compressed data is followed by " + std::to_string(stream.avail_in) +
                                           " bytes that belong to no stream");
            }
            if (inflateReset(&stream) != Z_OK) throw InvalidDataException("The compressed data is damaged");
        }
        if (filled == output.size() && filled < maxBytes) {
            const size_t step =
                std::min({std::max({filled, data.size() * 4, size_t{256}}), LargestStep, maxBytes - filled});
            output.reserve(filled + step);
            output.resize(filled + step);
        }
        // At the cap, one spare byte tells a stream that ends there from one that goes on.
        uint8_t spare;
        const size_t room = filled < maxBytes ? output.size() - filled : 1;
        stream.next_out = filled < maxBytes ? output.data() + filled : &spare;
        stream.avail_out = static_cast<uInt>(room);

        result = inflate(&stream, Z_NO_FLUSH);
        filled += room - stream.avail_out;
        if (filled > maxBytes) {
            throw OutputLimitException("The compressed data holds more than " + std::to_string(maxBytes) + " bytes");
        }
        if (result != Z_OK && result != Z_STREAM_END) {
            throw InvalidDataException(std::string("The compressed data is damaged: ") +
                                       (stream.msg ? stream.msg : "it ends too early"));
        }
    }
    output.resize(filled);
    return output;
}

}  // namespace torvane

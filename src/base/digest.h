// Message digests and random bytes. Any thread may call.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace torvane {

// A digest of data that arrives in pieces.
class Digest {
public:
    enum class Algorithm { Md5, Sha256 };

    explicit Digest(Algorithm algorithm);
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;
    ~Digest();

    Digest& Add(ByteView bytes);
    // Streams the file through the digest; IOException when it cannot be read.
    Digest& AddFile(std::string_view path);
    Bytes Finish();

private:
    struct State;
    std::unique_ptr<State> state;
};

Bytes Sha256(ByteView bytes);

// Lower-case hexadecimal digests.
std::string Sha256Hex(ByteView bytes);
std::string Md5Hex(ByteView bytes);
std::string Sha256HexOfFile(std::string_view path);
std::string Md5HexOfFile(std::string_view path);

// Bytes from the system's cryptographically strong source.
Bytes RandomBytes(size_t count);

}  // namespace torvane

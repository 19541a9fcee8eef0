#include "base/digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "base/errors.h"
#include "base/files.h"

namespace torvane {
namespace {

constexpr size_t FileBlockSize = 64 * 1024;

void Check(bool succeeded) {
    if (!succeeded) throw CryptographicException("The digest could not be computed");
}

}  // namespace

struct Digest::State {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Digest::Digest(Algorithm algorithm) : state(std::make_unique<State>()) {
    const EVP_MD* method = algorithm == Algorithm::Md5 ? EVP_md5() : EVP_sha256();
    Check(state->context && EVP_DigestInit_ex(state->context.get(), method, nullptr));
}

Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

Digest& Digest::Add(ByteView bytes) {
    Check(EVP_DigestUpdate(state->context.get(), bytes.data(), bytes.size()));
    return *this;
}

Digest& Digest::AddFile(std::string_view path) {
    Files::File file(path, Files::File::Mode::Read);
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(FileBlockSize);
    while (const size_t count = file.Read({block.get(), FileBlockSize})) Add({block.get(), count});
    return *this;
}

Bytes Digest::Finish() {
    Bytes value(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    Check(EVP_DigestFinal_ex(state->context.get(), value.data(), &length));
    value.resize(length);
    return value;
}

Bytes Sha256(ByteView bytes) { return Digest(Digest::Algorithm::Sha256).Add(bytes).Finish(); }
std::string Sha256Hex(ByteView bytes) { return ToHex(Sha256(bytes)); }
std::string Md5Hex(ByteView bytes) { return ToHex(Digest(Digest::Algorithm::Md5).Add(bytes).Finish()); }

std::string Sha256HexOfFile(std::string_view path) {
    return ToHex(Digest(Digest::Algorithm::Sha256).AddFile(path).Finish());
}

std::string Md5HexOfFile(std::string_view path) { return ToHex(Digest(Digest::Algorithm::Md5).AddFile(path).Finish()); }

Bytes RandomBytes(size_t count) {
    Bytes bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        throw CryptographicException("The system has no random bytes to give");
    }
    return bytes;
}

}  // namespace torvane

/*
 * Turns text and bytes into hashes, cipher text, random text and compressed data, and back where
 * that is possible. Both AES functions go through Aes, which works on raw bytes, while the callers
 * add the Base64 and UTF-8 steps around it. Nothing here keeps state between calls.
 */
#include "core/util_codes.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "base/compression.h"
#include "base/digest.h"
#include "base/errors.h"
#include "base/text.h"

namespace torvane::Util {
namespace {

constexpr size_t AesBlockSize = 16;
// Has neither "0" nor "O". GetIv derives its limit from the size.
constexpr std::string_view IvAlphabet = "123456789ABCDEFGHIJKLMNPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
static_assert(IvAlphabet.size() == 60);

// "abc" becomes those 3 bytes and 13 spaces. Of a longer text the first 16 bytes count, so what
// follows them has no effect.
std::array<uint8_t, AesBlockSize> AsBlock(std::string_view text) {
    std::array<uint8_t, AesBlockSize> block;
    block.fill(' ');
    std::ranges::copy(text.substr(0, block.size()), block.begin());
    return block;
}

Bytes Aes(ByteView input, std::string_view key, std::string_view vector, bool encrypt) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(),
                                                                                 &EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so one spare block is enough: 16 bytes of input encrypt to 32.
    Bytes output(input.size() + AesBlockSize);
    int body = 0;
    int tail = 0;
    if (!cipher || input.size() > std::numeric_limits<int>::max() - AesBlockSize ||
        !EVP_CipherInit_ex(cipher.get(), EVP_aes_128_cbc(), nullptr, AsBlock(key).data(), AsBlock(vector).data(),
                           encrypt) ||
        !EVP_CipherUpdate(cipher.get(), output.data(), &body, input.data(), static_cast<int>(input.size())) ||
        !EVP_CipherFinal_ex(cipher.get(), output.data() + body, &tail)) {
        // OpenSSL queues its errors per thread; left there, they could be taken for the failure of
        // a later call.
        ERR_clear_error();
        throw CryptographicException(encrypt ? "The text could not be encrypted"
                                             : "The text could not be decrypted: wrong key, or damaged data");
    }
    output.resize(body + tail);
    return output;
}

}  // namespace

std::string md5(std::string_view source) { return Md5Hex(AsBytes(source)); }

std::string md5file(std::string_view file) {
    try {
        return Md5HexOfFile(file);
    } catch (const std::exception& error) {
        throw Exception(std::string("md5file() fail, error:") + error.what());
    }
}

std::string GetMD5String(std::string_view sign) {
    Bytes ascii;
    for (const char16_t unit : ToUtf16(sign)) ascii.push_back(unit < 0x80 ? unit : '?');
    return Md5Hex(ascii);
}

std::string GetStrHashCode(std::string_view str) {
    const std::u16string units = ToUtf16(str);
    uint32_t halves[] = {5381, 5381};
    // Units at even positions feed the first half and those at odd positions the second, up to the
    // first NUL. All sums wrap at 32 bits. "a" gives (5381 * 33) ^ 97 = 177604 and an untouched
    // 5381, which combine to "372029373".
    for (size_t i = 0; i < units.size() && units[i] != 0; ++i) halves[i % 2] = (halves[i % 2] * 33) ^ units[i];
    return std::to_string(static_cast<int32_t>(halves[0] + halves[1] * 1566083941));
}

std::string AESEncrypt(std::string_view Data, std::string_view Key, std::string_view Vector) {
    return ToBase64(Aes(AsBytes(Data), Key, Vector, true));
}

std::string AESDecrypt(std::string_view Data, std::string_view Key, std::string_view Vector) {
    return DecodeUtf8(Aes(FromBase64(Data), Key, Vector, false));
}

std::string GetIv(int n) {
    if (n > MaxIvLength) throw ArgumentOutOfRangeException("A random text has at most 65536 characters");
    // Bytes past the last whole multiple of the alphabet would favour its first characters.
    constexpr size_t FairLimit = 256 - 256 % IvAlphabet.size();
    // A negative `n` counts as 0 and gives "".
    const size_t length = std::max(n, 0);
    std::string text;
    // Each round asks for as many bytes as characters are missing, so dropped bytes are made up
    // for and the text never grows too long.
    while (text.size() < length) {
        for (const uint8_t byte : RandomBytes(length - text.size())) {
            if (byte < FairLimit) text += IvAlphabet[byte % IvAlphabet.size()];
        }
    }
    return text;
}

// A second pass with the same key restores the bytes.
Bytes Encrypt(int key, Bytes bytes) {
    for (uint8_t& byte : bytes) byte ^= static_cast<uint8_t>(key);
    return bytes;
}

// Raw data has no header or checksum, so both directions must name the same wrapping.
Bytes CompressBytes(ByteView str) { return Deflate(str, Wrapping::Raw); }
Bytes DecompressBytes(ByteView str) {
    try {
        return Inflate(str, Wrapping::Raw, MaxDecompressedBytes);
    } catch (const OutputLimitException&) {
        throw InvalidDataException("Decompressed data exceeds the limit of " + std::to_string(MaxDecompressedBytes) +
                                   " bytes");
    }
}

}  // namespace torvane::Util

// `Util`: hashes, ciphers and compression. Any thread may call.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace torvane::Util {

// 32 lower-case hexadecimal digits.
std::string md5(std::string_view source);
std::string md5file(std::string_view file);
// The same, with "?" in place of each UTF-16 unit outside ASCII.
std::string GetMD5String(std::string_view sign);

// A signed 32-bit hash in decimal. Cache files are named by it, so it can never change.
std::string GetStrHashCode(std::string_view str);

// AES-128-CBC with PKCS#7 padding; the cipher text is Base64. Key and vector are cut, or filled with spaces, to 16
// bytes. Decrypting raises FormatException for bad Base64 and CryptographicException for a wrong key or damaged data.
std::string AESEncrypt(std::string_view Data, std::string_view Key, std::string_view Vector);
std::string AESDecrypt(std::string_view Data, std::string_view Key, std::string_view Vector);
// `n` unpredictable letters and digits, to serve as a vector. ArgumentOutOfRangeException beyond MaxIvLength.
inline constexpr int MaxIvLength = 65536;
std::string GetIv(int n);

// Each byte XOR the low 8 bits of `key`.
Bytes Encrypt(int key, Bytes bytes);

// Raw DEFLATE. Damaged data raises InvalidDataException, and so does data that inflates to more than
// MaxDecompressedBytes, which is refused before more than that has been allocated.
inline constexpr size_t MaxDecompressedBytes = 64 << 20;
Bytes CompressBytes(ByteView str);
Bytes DecompressBytes(ByteView str);

}  // namespace torvane::Util

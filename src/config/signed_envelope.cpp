/*
 * Checks a signed envelope against a short list of RSA public keys and returns the payload as
 * text. VerifyPayload bounds the input, picks the key that the envelope names, and decodes payload
 * and signature from Base64. Import then builds an OpenSSL key from the two numbers, and
 * IsSignedBy verifies the payload's bytes with it. A refusal is an exception, so a returned text
 * has passed the signature check.
 */
#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "config/documents.h"
#include "config/openssl_ptr.h"
#include "config/production_network_config.h"

namespace torvane {
namespace {

constexpr size_t MaxKeys = 8;
// BN_num_bytes rounds up to whole bytes, so this admits a modulus of 2041 bits or more.
constexpr int MinModulusBytes = 256;

auto NumberOf(std::string_view base64) {
    const Bytes bytes = FromBase64(base64);
    // Zero bytes make the number 0, which as a modulus is then refused for its size.
    OpenSslPtr<BIGNUM, BN_free> number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    if (!number) throw std::bad_alloc();
    return number;
}

OpenSslPtr<EVP_PKEY, EVP_PKEY_free> Import(const ProductionNetworkConfig::Key& key) {
    const auto modulus = NumberOf(key.modulus);
    // Leading zeros do not count: they add no strength.
    if (BN_num_bytes(modulus.get()) < MinModulusBytes) {
        throw InvalidDataException("签名密钥强度不足",
                                   fmt::format("keyId={} modulusBytes={} fewest={}", QuotedForLog(key.id),
                                               BN_num_bytes(modulus.get()), MinModulusBytes));
    }
    const auto exponent = NumberOf(key.exponent);

    // The builder refers to both numbers until OSSL_PARAM_BLD_to_param has run, so modulus and
    // exponent must live at least that long. A step that fails here leaves a null, which the test
    // below turns into the exception.
    const OpenSslPtr<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder(OSSL_PARAM_BLD_new());
    const bool listed = builder && OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) &&
                        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get());
    const OpenSslPtr<OSSL_PARAM, OSSL_PARAM_free> numbers(listed ? OSSL_PARAM_BLD_to_param(builder.get()) : nullptr);
    const OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* imported = nullptr;
    if (!numbers || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &imported, EVP_PKEY_PUBLIC_KEY, numbers.get()) != 1) {
        throw CryptographicException("The signing key is not an RSA public key.");
    }
    return OpenSslPtr<EVP_PKEY, EVP_PKEY_free>(imported);
}

// RSA PKCS#1 v1.5 with SHA-256.
bool IsSignedBy(EVP_PKEY* key, ByteView payload, ByteView signature) {
    const OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    // OpenSSL can report a failure with a negative number, which would count as true, so only 1 is
    // taken as success.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), payload.data(), payload.size()) == 1;
}

}  // namespace

// The reasons name keys by their ids, which are no secret, in a form that reads the same in either language's log.
std::string ProductionNetworkConfig::VerifyPayload(std::string_view wire, std::span<const Key> keys, size_t maxBytes) {
    // A list of nine keys is refused outright, even when the right one is among them.
    if (wire.empty() || wire.size() > maxBytes || keys.empty() || keys.size() > MaxKeys) {
        throw InvalidDataException(
            "签名文件大小或信任根错误",
            fmt::format("bytes={} cap={} keys={} mostKeys={}", wire.size(), maxBytes, keys.size(), MaxKeys));
    }
    const auto envelope = Envelope::Parse(wire);
    if (!envelope) throw InvalidDataException("签名配置对象为空");
    // The envelope's keyId only selects among the trusted keys. The first match counts, and an
    // empty id is refused even when a listed key has one.
    const auto key = std::ranges::find(keys, envelope->keyId, &Key::id);
    if (key == keys.end() || key->id.empty()) {
        std::vector<std::string> trusted;
        for (const Key& each : keys) trusted.push_back(QuotedForLog(each.id));
        throw InvalidDataException("未知签名密钥", fmt::format("keyId={} trusted=[{}]", QuotedForLog(envelope->keyId),
                                                               fmt::join(trusted, ", ")));
    }

    const Bytes payload = FromBase64(envelope->payload);
    const Bytes signature = FromBase64(envelope->signature);
    // OpenSSL's error queue belongs to the thread. Clearing it on return and on a throw keeps
    // these errors from being taken for those of a later call.
    const ScopeExit forgetErrors(ERR_clear_error);
    if (!IsSignedBy(Import(*key).get(), payload, signature)) {
        throw InvalidDataException("配置验签失败", "keyId=" + QuotedForLog(key->id));
    }
    // Decoded only now because the signature covers the payload's raw bytes, not the text made
    // from them.
    return DecodeUtf8Strict(payload);
}

}  // namespace torvane

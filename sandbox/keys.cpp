#include "sandbox/keys.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/x509v3.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/scope_exit.h"
#include "sandbox/openssl.h"

namespace torvane::sandbox {
namespace {

template <class Write>
std::string Pem(Write write) {
    const auto sink = Owned(BIO_new(BIO_s_mem()), BIO_free);
    Checked(write(sink.get()));
    char* data = nullptr;
    const long size = BIO_get_mem_data(sink.get(), &data);
    return std::string(data, size);
}

std::string PemOfNewKey(EVP_PKEY* made) {
    const auto key = Owned(made, EVP_PKEY_free);
    return Pem(
        [&](BIO* out) { return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

template <class T>
Bytes Encode(int (*encode)(const T*, uint8_t**), const T* value) {
    uint8_t* data = nullptr;
    const int size = encode(value, &data);
    Checked(size > 0);
    const ScopeExit release([&] { OPENSSL_free(data); });
    return Bytes(data, data + size);
}

std::string NumberOf(const EVP_PKEY* key, const char* name) {
    BIGNUM* read = nullptr;
    EVP_PKEY_get_bn_param(key, name, &read);
    const auto number = Owned(read, BN_free);
    Bytes bytes(BN_num_bytes(number.get()));
    BN_bn2bin(number.get(), bytes.data());
    return ToBase64(bytes);
}

}  // namespace

std::string GenerateRsaKey(int bits) { return PemOfNewKey(EVP_RSA_gen(bits)); }
std::string GenerateEcKey() { return PemOfNewKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

std::string SigningKey::Sign(std::string_view payload) const {
    const auto key = ReadKey(keyPem);
    const auto context = Owned(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Bytes signature(EVP_PKEY_get_size(key.get()));
    size_t size = signature.size();
    Checked(EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1);
    Checked(EVP_DigestSign(context.get(), signature.data(), &size, AsBytes(payload).data(), payload.size()) == 1);
    return ToJsonText({{"keyId", id}, {"payload", ToBase64(AsBytes(payload))}, {"signature", ToBase64(signature)}});
}

Json SigningKey::PublicRecord() const {
    const auto key = ReadKey(keyPem);
    return {{"id", id},
            {"modulus", NumberOf(key.get(), OSSL_PKEY_PARAM_RSA_N)},
            {"exponent", NumberOf(key.get(), OSSL_PKEY_PARAM_RSA_E)}};
}

Bytes Identity::Der() const { return Encode(i2d_X509, ReadCertificate(certificatePem).get()); }

std::string Identity::Pin() const {
    return Sha256Hex(Encode(i2d_X509_PUBKEY, X509_get_X509_PUBKEY(ReadCertificate(certificatePem).get())));
}

CertificateRequest CertificateRequest::ForHost(const std::string& host) {
    in6_addr address;
    const bool isAddress = inet_pton(AF_INET, host.c_str(), &address) || inet_pton(AF_INET6, host.c_str(), &address);
    return {.commonName = host, .subjectAltName = (isAddress ? "IP:" : "DNS:") + host};
}

Identity IssueCertificate(const CertificateRequest& request, std::string keyPem, const Identity* issuer) {
    const auto key = ReadKey(keyPem);
    const auto owner = Owned(X509_new(), X509_free);
    X509* certificate = owner.get();
    const Bytes random = RandomBytes(16);
    const auto serial = Owned(BN_bin2bn(random.data(), static_cast<int>(random.size()), nullptr), BN_free);
    Checked(X509_set_version(certificate, X509_VERSION_3));
    Checked(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)));
    Checked(ASN1_TIME_set(X509_getm_notBefore(certificate), request.notBefore));
    Checked(ASN1_TIME_set(X509_getm_notAfter(certificate), request.notAfter));
    Checked(X509_set_pubkey(certificate, key.get()));
    Checked(X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                                       AsBytes(request.commonName).data(), -1, -1, 0));

    for (const auto& [nid, value] :
         {std::pair(NID_basic_constraints, request.basicConstraints), std::pair(NID_key_usage, request.keyUsage),
          std::pair(NID_ext_key_usage, request.extendedKeyUsage),
          std::pair(NID_subject_alt_name, request.subjectAltName)}) {
        if (value.empty()) continue;
        const auto extension = Owned(X509V3_EXT_conf_nid(nullptr, nullptr, nid, value.c_str()), X509_EXTENSION_free);
        Checked(X509_add_ext(certificate, extension.get(), -1));
    }

    if (issuer) {
        Checked(
            X509_set_issuer_name(certificate, X509_get_subject_name(ReadCertificate(issuer->certificatePem).get())));
    } else {
        Checked(X509_set_issuer_name(certificate, X509_get_subject_name(certificate)));
    }
    Checked(X509_sign(certificate, issuer ? ReadKey(issuer->keyPem).get() : key.get(), EVP_sha256()));
    return {Pem([&](BIO* out) { return PEM_write_bio_X509(out, certificate); }), std::move(keyPem)};
}

KeyStore::KeyStore(std::string path) : folder(std::move(path)) {
    Files::CreateFolder(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

std::string KeyStore::Key(const std::string& name, int bits) const {
    const std::string path = fmt::format("{}/{}-{}.pem", folder, name, bits);
    if (!Files::Exists(path)) {
        // Two processes that each made the key would go on with different ones.
        const int lock = open(folder.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock < 0) throw IOException("Cannot open " + folder);
        const ScopeExit unlock([&] { close(lock); });
        if (flock(lock, LOCK_EX) != 0) throw IOException("Cannot lock " + folder);
        if (!Files::Exists(path)) Files::Replace(path, GenerateRsaKey(bits));
    }
    return Files::ReadText(path);
}

Identity KeyStore::Authority() const {
    return IssueCertificate({.commonName = "Torvane sandbox root",
                             .basicConstraints = "critical,CA:TRUE",
                             .keyUsage = "critical,keyCertSign",
                             .extendedKeyUsage = ""},
                            Key("authority"));
}

}  // namespace torvane::sandbox

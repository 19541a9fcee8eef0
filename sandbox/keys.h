// The sandbox's keys and certificates. All are made on this machine, on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/json_fwd.h"

namespace torvane::sandbox {

// A private key as PEM text.
std::string GenerateRsaKey(int bits = 2048);
std::string GenerateEcKey();

// An RSA key that signs envelopes.
struct SigningKey {
    // The envelope of `payload`. The same payload always gives the same text.
    std::string Sign(std::string_view payload) const;
    // The public half, as bootstrap records and configurations list it: {"id", "modulus", "exponent"}.
    Json PublicRecord() const;

    std::string id;
    std::string keyPem;
};

// A certificate with its private key.
struct Identity {
    Bytes Der() const;
    // The lower-case hex SHA-256 of the SubjectPublicKeyInfo.
    std::string Pin() const;

    std::string certificatePem;
    std::string keyPem;
};

// What a certificate says. Extensions are in OpenSSL's configuration syntax, and an empty one is left out.
struct CertificateRequest {
    // A sound server certificate for a host name or an IP address.
    static CertificateRequest ForHost(const std::string& host);

    std::string commonName;
    std::string subjectAltName;
    std::string basicConstraints = "critical,CA:FALSE";
    std::string keyUsage = "critical,digitalSignature,keyEncipherment";
    std::string extendedKeyUsage = "serverAuth";
    int64_t notBefore = 946684800;  // Unix seconds; the years 2000 to 2099, wherever a test sets its clock
    int64_t notAfter = 4102444799;
};

// A certificate for `keyPem`, signed by `issuer` or else by itself.
Identity IssueCertificate(const CertificateRequest& request, std::string keyPem, const Identity* issuer = nullptr);

// Keeps keys in an owner-only folder, since making one is slow. Several processes may share the folder.
class KeyStore {
public:
    explicit KeyStore(std::string folder);

    // The RSA key of that name and size.
    std::string Key(const std::string& name, int bits = 2048) const;
    SigningKey Signing(const std::string& id) const { return {id, Key(id)}; }
    // The root that the sandbox's web sites chain to.
    Identity Authority() const;

private:
    std::string folder;
};

}  // namespace torvane::sandbox

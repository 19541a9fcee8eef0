// Whether a TLS server certificate is acceptable for a game endpoint, and why not. Certificates are DER. Nothing is
// logged, and any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"
#include "base/url.h"
#include "engine/web/certificate_hook.h"

namespace torvane::GatewayCertificate {

// By the pins when there are any, otherwise by the chain.
bool Validate(const Url& endpoint, ByteView certificate, const CertificateChain& chain,
              std::span<const std::string> pins);

// The chain is sound, starts with `certificate`, and that names the endpoint's host. CryptographicException when the
// certificate cannot be read.
bool Validate(const Url& endpoint, ByteView certificate, const CertificateChain& chain);

// The endpoint is a secure one at an IP address, and the certificate is a current RSA server certificate for that
// address whose key has one of the one or two pins: the lower-case hex SHA-256 of its SubjectPublicKeyInfo. Who issued
// it does not matter. Never raises.
bool ValidatePinned(const Url& endpoint, ByteView certificate, std::span<const std::string> pins);

// Why these refuse a certificate, in a few words for the log (the name, the date, the key, the chain or the pin), or
// "" when they accept it. `ChainRefusal` raises as `Validate` does; `Refusal` never raises.
std::string Refusal(const Url& endpoint, ByteView certificate, const CertificateChain& chain,
                    std::span<const std::string> pins);
std::string ChainRefusal(const Url& endpoint, ByteView certificate, const CertificateChain& chain);
std::string PinnedRefusal(const Url& endpoint, ByteView certificate, std::span<const std::string> pins);

// Whether the value of a subject-alternative-name extension names the endpoint's host. A list that is malformed
// anywhere names nothing.
bool MatchesSubjectAltName(const Url& endpoint, ByteView names);

// One DER element, for content below 65536 bytes.
Bytes Der(uint8_t tag, ByteView value);
// Reads a DER length at `index` and moves past it. False unless it is in its shortest form, of at most three bytes.
bool ReadLength(ByteView bytes, size_t& index, size_t& length);

}  // namespace torvane::GatewayCertificate

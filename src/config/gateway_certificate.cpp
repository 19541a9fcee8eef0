/*
 * Judges whether a server's certificate fits an endpoint, in one of two ways. Without pins it goes
 * by the outcome of a chain check that the caller supplies, and by the name; with pins it goes by
 * the certificate alone, down to a digest of its key. ChainRefusal and PinnedRefusal decide,
 * returning "" for acceptance or else a reason, and the Validate functions reduce that to a bool.
 * ReadLength reads the encoded name list, and Der writes the encoding that a pin is taken from.
 */
#include "config/gateway_certificate.h"

#include <openssl/x509v3.h>

#include <algorithm>

#include "base/digest.h"
#include "base/errors.h"
#include "base/text.h"
#include "config/address_rules.h"
#include "config/openssl_ptr.h"
#include "engine/scene/clock.h"

namespace torvane::GatewayCertificate {
namespace {

constexpr uint8_t BitStringTag = 0x03;
constexpr uint8_t SequenceTag = 0x30;
// These two are the context tags 2 and 7 of a GeneralName. Entries with other tags cannot match.
constexpr uint8_t DnsNameTag = 0x82;
constexpr uint8_t IpAddressTag = 0x87;
// The AlgorithmIdentifier of rsaEncryption, with NULL parameters.
constexpr uint8_t RsaAlgorithm[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                    0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};

using Certificate = OpenSslPtr<X509, X509_free>;

// Null when `der` is anything but one certificate.
Certificate Read(ByteView der) {
    const uint8_t* cursor = der.data();
    Certificate certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    // d2i_X509 moves the cursor past what it has read, so bytes left over after the certificate
    // make the result null.
    return cursor == der.data() + der.size() ? std::move(certificate) : nullptr;
}

// The view borrows the bytes, so the certificate must outlive it.
ByteView BytesOf(const ASN1_STRING* value) {
    return {ASN1_STRING_get0_data(value), static_cast<size_t>(ASN1_STRING_length(value))};
}

Bytes Joined(ByteView first, ByteView second) {
    Bytes joined = ToBytes(first);
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

bool NamesHost(const Url& endpoint, const X509* certificate) {
    const int at = X509_get_ext_by_NID(certificate, NID_subject_alt_name, -1);
    // Without a subjectAltName the answer is no; the subject's common name is not consulted.
    return at >= 0 && MatchesSubjectAltName(endpoint, BytesOf(X509_EXTENSION_get_data(X509_get_ext(certificate, at))));
}

bool IsCurrent(const X509* certificate) {
    const time_t now = Time::UtcNow().UnixSeconds();
    // -1, 0 or 1 for before, at or after `now`, and -2 for a time that cannot be read.
    const int start = ASN1_TIME_cmp_time_t(X509_get0_notBefore(certificate), now);
    // The end must lie strictly after `now`: in the second of notAfter itself the comparison gives
    // 0 and the certificate is refused.
    return (start == -1 || start == 0) && ASN1_TIME_cmp_time_t(X509_get0_notAfter(certificate), now) == 1;
}

bool HasSoundRsaKey(const X509* certificate) {
    ASN1_OBJECT* algorithm = nullptr;
    // `algorithm` is borrowed from the certificate and must not be freed.
    X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, X509_get_X509_PUBKEY(certificate));
    const EVP_PKEY* key = X509_get0_pubkey(certificate);
    // `key` is null when OpenSSL cannot decode it, so that is tested before its size. The
    // algorithm must be rsaEncryption itself, which is also what PinOf writes into the rebuilt
    // key.
    return key && OBJ_obj2nid(algorithm) == NID_rsaEncryption && EVP_PKEY_get_bits(key) >= 2048 &&
           EVP_PKEY_get_bits(key) <= 8192;
}

bool IsForServerUse(X509* certificate) {
    // OpenSSL reports every usage as allowed when the extension is absent, so the presence of each
    // extension is demanded separately.
    constexpr uint32_t Needed = EXFLAG_BCONS | EXFLAG_KUSAGE | EXFLAG_XKUSAGE;
    const uint32_t flags = X509_get_extension_flags(certificate);
    return (flags & Needed) == Needed && !(flags & (EXFLAG_CA | EXFLAG_INVALID)) &&
           (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE) &&
           (X509_get_extended_key_usage(certificate) & XKU_SSL_SERVER);
}

// The SubjectPublicKeyInfo is rebuilt, so that one key has one pin however a certificate spells its algorithm.
std::string PinOf(const X509* certificate) {
    // A BIT STRING begins with the count of unused bits in its last byte. OpenSSL leaves that byte
    // out of the data, so it is put back.
    const uint8_t noUnusedBits[] = {0};
    const Bytes key = Der(BitStringTag, Joined(noUnusedBits, BytesOf(X509_get0_pubkey_bitstr(certificate))));
    return Sha256Hex(Der(SequenceTag, Joined(RsaAlgorithm, key)));
}

bool MatchesDnsName(std::string_view host, std::string_view name) {
    const bool ascii = std::ranges::all_of(name, [](uint8_t c) { return c < 0x80; });
    if (name.empty() || name.size() > 253 || !ascii) return false;
    if (EqualsIgnoreCase(name, host)) return true;
    // A wildcard stands for exactly one label, in front of at least two more.
    const size_t dot = host.find('.');
    // "*.a.b" fits "x.a.b", since both leave ".a.b" from the first dot on, but not "y.x.a.b",
    // which leaves ".x.a.b". "*.b" fails because no second dot follows.
    return name.starts_with("*.") && name.find('.', 3) != name.npos && dot != host.npos && dot > 0 &&
           EqualsIgnoreCase(name.substr(1), host.substr(dot));
}

}  // namespace

bool Validate(const Url& endpoint, ByteView certificate, const CertificateChain& chain,
              std::span<const std::string> pins) {
    // An empty pin list selects the chain check, so the caller must supply a chain in that case.
    return pins.empty() ? Validate(endpoint, certificate, chain) : ValidatePinned(endpoint, certificate, pins);
}

bool Validate(const Url& endpoint, ByteView certificate, const CertificateChain& chain) {
    return ChainRefusal(endpoint, certificate, chain).empty();
}

bool ValidatePinned(const Url& endpoint, ByteView certificate, std::span<const std::string> pins) {
    return PinnedRefusal(endpoint, certificate, pins).empty();
}

std::string Refusal(const Url& endpoint, ByteView certificate, const CertificateChain& chain,
                    std::span<const std::string> pins) {
    // ChainRefusal raises an exception for a certificate that it cannot read. Here that becomes a
    // reason like the others, whereas Validate passes the exception on.
    try {
        return pins.empty() ? ChainRefusal(endpoint, certificate, chain) : PinnedRefusal(endpoint, certificate, pins);
    } catch (const CryptographicException& error) {
        return error.what();
    }
}

std::string ChainRefusal(const Url& endpoint, ByteView certificate, const CertificateChain& chain) {
    if (certificate.empty() || chain.elements.empty()) return "no certificate chain";
    if (chain.status != 0) {
        return std::string("untrusted: ") + X509_verify_cert_error_string(static_cast<long>(chain.status));
    }
    // The status speaks for the chain's first element, so that must be this very certificate, byte
    // for byte.
    if (!std::ranges::equal(chain.elements.front(), certificate)) return "the chain is not the server's";
    const Certificate read = Read(certificate);
    if (!read) throw CryptographicException("The server's certificate cannot be read.");
    return NamesHost(endpoint, read.get()) ? "" : "name mismatch: the subjectAltName does not name " + endpoint.host;
}

std::string PinnedRefusal(const Url& endpoint, ByteView certificate, std::span<const std::string> pins) {
    if (endpoint.scheme != "https" && endpoint.scheme != "wss") return "the endpoint is not a secure one";
    if (!AddressRules::IpAddressOf(endpoint.host)) return "the endpoint is not an IP address";
    if (pins.empty() || pins.size() > 2) return "the configuration does not give one or two pins";
    const Certificate read = Read(certificate);
    if (!read) return "the certificate cannot be read";
    // No chain is consulted on this path, so dates, key and usage are tested here one by one. The
    // helpers need a certificate that was read, hence the null test before them.
    if (!IsCurrent(read.get())) return "expired or not yet valid";
    if (!HasSoundRsaKey(read.get())) return "not an RSA key of 2048 to 8192 bits";
    if (!IsForServerUse(read.get())) return "not a server certificate";
    if (!NamesHost(endpoint, read.get())) return "name mismatch: the subjectAltName does not name " + endpoint.host;
    // Either pin is enough, so a configuration can name two keys at once.
    if (std::ranges::find(pins, PinOf(read.get())) == pins.end()) return "the pin differs";
    return "";
}

bool MatchesSubjectAltName(const Url& endpoint, ByteView names) {
    size_t index = 1;
    size_t length = 0;
    if (names.empty() || names[0] != SequenceTag) return false;
    // The sequence must fill the input exactly, with nothing after it.
    if (!ReadLength(names, index, length) || length != names.size() - index) return false;

    const auto address = AddressRules::IpAddressOf(endpoint.host);
    bool matched = false;
    // The step passes over the value just examined. A match does not end the loop, so a malformed
    // entry further on still makes the whole answer false.
    for (; index < names.size(); index += length) {
        const uint8_t tag = names[index++];
        if (!ReadLength(names, index, length) || length > names.size() - index) return false;
        const ByteView name = names.subspan(index, length);
        // An IP endpoint is matched by the raw bytes of an address entry; its text form in a DNS
        // entry does not count.
        matched |= address ? tag == IpAddressTag && std::ranges::equal(name, *address)
                           : tag == DnsNameTag && MatchesDnsName(endpoint.host, AsText(name));
    }
    return matched;
}

// A value of 5 bytes gets the length 05, one of 200 gets 81 C8, and one of 300 gets 82 01 2C. At
// most two length bytes are written, so the value must be shorter than 0x10000 bytes.
Bytes Der(uint8_t tag, ByteView value) {
    const size_t size = value.size();
    Bytes head{tag};
    if (size >= 0x100) {
        head.insert(head.end(), {0x82, static_cast<uint8_t>(size >> 8)});
    } else if (size >= 0x80) {
        head.push_back(0x81);
    }
    head.push_back(static_cast<uint8_t>(size));
    return Joined(head, value);
}

// On success `index` stands on the first byte of the value. The caller still has to compare
// `length` with what remains.
bool ReadLength(ByteView bytes, size_t& index, size_t& length) {
    length = 0;
    if (index >= bytes.size()) return false;
    const uint8_t first = bytes[index++];
    if (first < 0x80) {
        length = first;
        return true;
    }
    const size_t count = first & 0x7F;
    // A count of 0 is the indefinite form, which DER forbids, and a leading zero is not the
    // shortest form. The count is compared with the remaining bytes before bytes[index] is read.
    if (count < 1 || count > 3 || count > bytes.size() - index || bytes[index] == 0) return false;
    for (size_t i = 0; i < count; ++i) length = length << 8 | bytes[index++];
    // The long form is accepted only where the short one cannot serve: 81 05 is refused, while 82
    // 01 2C gives 300.
    return length >= 0x80;
}

}  // namespace torvane::GatewayCertificate

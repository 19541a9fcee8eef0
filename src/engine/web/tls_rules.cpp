#include "engine/web/tls_rules.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/url.h"

namespace torvane {
namespace {

constexpr int MinimumSecurityLevel = 2;

}  // namespace

void RequireModernTls(ssl_ctx_st* context) {
    SSL_CTX_set_security_level(context, std::max(SSL_CTX_get_security_level(context), MinimumSecurityLevel));
    // 0 stands for the lowest version the library knows.
    if (SSL_CTX_get_min_proto_version(context) < TLS1_2_VERSION) SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
}

void RequireHostInAltName(ssl_ctx_st* context, std::string_view host) {
    // The certificate is held to the server that the connection reaches: "odd.test." is odd.test, "0x7f.1" 127.0.0.1.
    std::string name = ConnectedHost(host);
    if (name.starts_with('[') && name.ends_with(']')) name = name.substr(1, name.size() - 2);
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is never matched as a name, nor a name as an address.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1) X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
}

bool IsStrongEnough(const x509_st* certificate, int securityLevel) {
    // The bits of strength that OpenSSL's levels 0 to 5 ask of a key.
    constexpr std::array<int, 6> Bits = {0, 80, 112, 128, 192, 256};
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    return key && EVP_PKEY_get_security_bits(key) >= Bits[std::clamp(securityLevel, 0, 5)];
}

}  // namespace torvane

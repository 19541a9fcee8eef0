#include "engine/web/certificate_hook.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <exception>

#include "engine/web/tls_rules.h"

namespace torvane {
namespace {

Bytes DerOf(const X509* certificate) {
    Bytes der(std::max(i2d_X509(certificate, nullptr), 0));
    uint8_t* out = der.data();
    if (!der.empty()) i2d_X509(certificate, &out);
    return der;
}

CertificateChain BuildChain(X509_STORE_CTX* store) {
    CertificateChain chain;
    if (X509_verify_cert(store) != 1) chain.status = std::max(X509_STORE_CTX_get_error(store), X509_V_ERR_UNSPECIFIED);
    const auto* built = X509_STORE_CTX_get0_chain(store);
    for (int i = 0; i < sk_X509_num(built); ++i) chain.elements.push_back(DerOf(sk_X509_value(built, i)));
    return chain;
}

int Judge(X509_STORE_CTX* store, void* hook) {
    bool accepted = false;
    // What the checks leave on this thread's error queue would be taken for a failure of the handshake.
    ERR_set_mark();
    try {
        const X509* server = X509_STORE_CTX_get0_cert(store);
        // A hook decides whom to trust, not how strong a key must be: that stays the connection's security level.
        const auto* tls =
            static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        accepted = tls && IsStrongEnough(server, SSL_get_security_level(tls)) &&
                   (*static_cast<const CertificateHook*>(hook))(DerOf(server), BuildChain(store));
    } catch (const std::exception&) {
        accepted = false;
    }
    ERR_pop_to_mark();
    X509_STORE_CTX_set_error(store, accepted ? X509_V_OK : X509_V_ERR_CERT_REJECTED);
    return accepted;
}

}  // namespace

void InstallCertificateHook(ssl_ctx_st* context, const CertificateHook& hook) {
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, Judge, const_cast<CertificateHook*>(&hook));
}

}  // namespace torvane

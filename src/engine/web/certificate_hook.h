// Deciding on a server's certificate in place of ordinary validation.
#pragma once

#include <functional>
#include <vector>

#include "base/bytes.h"

struct ssl_ctx_st;

namespace torvane {

// What ordinary validation made of a certificate. Host names play no part in it.
struct CertificateChain {
    std::vector<Bytes> elements;  // DER, from the server's own certificate towards the root
    int status = 0;               // 0 when the chain leads to a trusted root without any error
};

// Gets the server's certificate as DER. Its answer alone decides whom to trust, and raising refuses; a key weaker than
// the connection's security level is refused before it is asked. It is called on the thread that does the handshake.
using CertificateHook = std::function<bool(ByteView certificate, const CertificateChain& chain)>;

// The web client's form of a hook. It is called on the network thread.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    virtual bool ValidateCertificate(ByteView data) const = 0;
};

// For the two clients: has `hook` judge every handshake made from an OpenSSL context, and turns peer verification on.
// The chain is built from the context's own roots. The hook must outlive those handshakes.
void InstallCertificateHook(ssl_ctx_st* context, const CertificateHook& hook);

}  // namespace torvane

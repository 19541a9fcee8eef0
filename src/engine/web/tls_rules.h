// What every TLS connection of the program demands of its server, whatever the system's OpenSSL configuration allows.
#pragma once

#include <string_view>

struct ssl_ctx_st;
struct x509_st;

namespace torvane {

// TLS 1.2 or later, and at least OpenSSL's security level 2: keys of 112 bits' strength (RSA of 2048 bits) and more.
// Call it on a fresh context, before a connection is made from it.
void RequireModernTls(ssl_ctx_st* context);

// Ordinary validation then also demands that the certificate name `host` (a URL's host: a name, or an IP address with
// or without brackets), in the spelling that a connection reaches, in its subjectAltName. The subject's common name
// counts for nothing.
void RequireHostInAltName(ssl_ctx_st* context, std::string_view host);

// Whether a server's key is as strong as the security level of the connection asks for.
bool IsStrongEnough(const x509_st* certificate, int securityLevel);

}  // namespace torvane

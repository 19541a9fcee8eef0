// Ownership and errors for the sandbox's calls into OpenSSL.
#pragma once

#include <openssl/pem.h>

#include <memory>
#include <string>

#include "base/errors.h"

namespace torvane::sandbox {

// Passes on what a call returned, unless that is its sign of failure.
template <class T>
T Checked(T result) {
    if (!result) throw CryptographicException("The sandbox could not make or use a key or certificate.");
    return result;
}

template <class T, class Free>
auto Owned(T* resource, Free free) {
    return std::unique_ptr<T, Free>(Checked(resource), free);
}

inline auto ReadKey(const std::string& pem) {
    const auto source = Owned(BIO_new_mem_buf(pem.c_str(), -1), BIO_free);
    return Owned(PEM_read_bio_PrivateKey(source.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
}

inline auto ReadCertificate(const std::string& pem) {
    const auto source = Owned(BIO_new_mem_buf(pem.c_str(), -1), BIO_free);
    return Owned(PEM_read_bio_X509(source.get(), nullptr, nullptr, nullptr), X509_free);
}

}  // namespace torvane::sandbox

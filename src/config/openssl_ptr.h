#pragma once

#include <memory>

namespace torvane {

template <auto Free>
struct OpenSslDeleter {
    void operator()(auto* object) const { Free(object); }
};

// Owns an object of OpenSSL's, which `Free` releases.
template <class T, auto Free>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter<Free>>;

}  // namespace torvane

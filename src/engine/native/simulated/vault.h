#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace torvane {

// The simulated phone's secure store: a file a slot, sealed with AES-256-GCM under a random key. A desk has no hardware
// to hold that key, so it lies beside them, readable by the owner alone. That keeps the values out of searches and of
// files passed on by accident; it does not keep them from that owner.
class Vault {
public:
    explicit Vault(std::string folder) : folder(std::move(folder)) {}

    // "" for a slot that was never written. CryptographicException when its file or the key is damaged.
    std::string Read(std::string_view slot) const;
    // A damaged key is replaced, as a missing one is made; what it sealed is lost with it.
    void Write(std::string_view slot, std::string_view value) const;

private:
    std::string PathOf(std::string_view slot) const;
    Bytes ReadKey() const;

    std::string folder;
};

}  // namespace torvane

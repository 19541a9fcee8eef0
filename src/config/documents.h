// The envelope in which signed documents travel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct Envelope {
    // Nothing unless `wire` is a JSON object whose three members, where present, are texts.
    static std::optional<Envelope> Parse(std::string_view wire);

    std::string keyId;
    std::string payload;    // Base64
    std::string signature;  // Base64
};

}  // namespace torvane

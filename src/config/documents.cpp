// Reads the envelope, the bootstrap record and the configuration. A member that is absent or null keeps its default.
#include "config/documents.h"

#include <algorithm>
#include <concepts>
#include <utility>

#include "base/errors.h"
#include "base/json.h"
#include "config/production_network_config.h"

namespace torvane {
namespace {

using Key = ProductionNetworkConfig::Key;

// Each `Read` is false when the value is of another type.
bool Read(const Json& value, Key& key);

bool Read(const Json& value, std::string& text) {
    if (value.is_string()) value.get_to(text);
    return value.is_string();
}

template <std::integral T>
bool Read(const Json& value, T& number) {
    const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<uint64_t>())
                                                 : value.is_number_integer() && std::in_range<T>(value.get<int64_t>());
    if (fits) value.get_to(number);
    return fits;
}

template <class T>
bool Read(const Json& value, std::vector<T>& list) {
    if (!value.is_array()) return false;
    for (const Json& entry : value) {
        T& read = list.emplace_back();
        if (!entry.is_null() && !Read(entry, read)) return false;
    }
    return true;
}

template <class T>
bool Read(const Json& value, std::optional<T>& present) {
    return Read(value, present.emplace());
}

template <class T>
void Member(const Json& object, const std::string& name, T& field) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return;
    if (!Read(*found, field)) throw FormatException("The member \"" + name + "\" is of the wrong type.");
}

bool Read(const Json& value, Key& key) {
    Member(value, "id", key.id);
    Member(value, "modulus", key.modulus);
    Member(value, "exponent", key.exponent);
    return value.is_object();
}

}  // namespace

std::optional<Envelope> Envelope::Parse(std::string_view wire) {
    // Nobody has vouched for this text yet, and reading an object takes time by the square of its members.
    constexpr int MaxMembers = 1024;
    if (std::ranges::count(wire, ':') > MaxMembers) return std::nullopt;
    try {
        const Json object = ParseJson(wire);
        if (!object.is_object()) return std::nullopt;
        Envelope envelope;
        Member(object, "keyId", envelope.keyId);
        Member(object, "payload", envelope.payload);
        Member(object, "signature", envelope.signature);
        return envelope;
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

ProductionNetworkConfig::Bootstrap ProductionNetworkConfig::Bootstrap::Parse(std::string_view json) {
    const Json object = ParseJson(json);
    Bootstrap record;
    Member(object, "configUrls", record.configUrls);
    Member(object, "keys", record.keys);
    return record;
}

ProductionNetworkConfig::Config ProductionNetworkConfig::Config::Parse(std::string_view json) {
    const Json object = ParseJson(json);
    Config c;
    Member(object, "environment", c.environment);
    Member(object, "schemaVersion", c.schemaVersion);
    Member(object, "revision", c.revision);
    Member(object, "issuedAt", c.issuedAt);
    Member(object, "expiresAt", c.expiresAt);
    Member(object, "loginBase", c.loginBase);
    Member(object, "gateway", c.gateway);
    Member(object, "adminBase", c.adminBase);
    Member(object, "fileUploadUrl", c.fileUploadUrl);
    Member(object, "fileDownloadBase", c.fileDownloadBase);
    Member(object, "downloadPage", c.downloadPage);
    Member(object, "resourceRoot", c.resourceRoot);
    Member(object, "legacyConfigUrl", c.legacyConfigUrl);
    Member(object, "configUrls", c.configUrls);
    Member(object, "gameTransport", c.gameTransport);
    Member(object, "gameTlsSpkiSha256", c.gameTlsSpkiSha256);
    Member(object, "resourceSigningKeys", c.resourceSigningKeys);
    Member(object, "androidResourceMinimum", c.androidResourceMinimum);
    Member(object, "iosResourceMinimum", c.iosResourceMinimum);
    Member(object, "androidElectronicResourceMinimum", c.androidElectronicResourceMinimum);
    Member(object, "iosElectronicResourceMinimum", c.iosElectronicResourceMinimum);
    return c;
}

}  // namespace torvane

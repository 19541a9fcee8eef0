// Reads the envelope, the bootstrap record and the configuration. A member that is absent or null keeps its default.
#include "config/documents.h"

#include <algorithm>

#include "base/errors.h"
#include "base/json.h"
#include "config/production_network_config.h"

namespace torvane {
namespace {

using Key = ProductionNetworkConfig::Key;

// The result has one text for each entry of the list. A null entry becomes "" and is not dropped,
// so positions and counts stay as they were written, and a later check of the count sees them all.
std::vector<std::string> Texts(const Json& object, const std::string& name) {
    std::vector<std::string> texts;
    for (const Json& entry : ListMember(object, name)) {
        if (!entry.is_string() && !entry.is_null())
            throw FormatException("The list \"" + name + "\" holds a non-text.");
        texts.push_back(entry.is_null() ? "" : entry.get<std::string>());
    }
    return texts;
}

// Looks only at the types of a key's members. A key that lacks one is still listed, so whoever
// uses the keys must judge their contents.
std::vector<Key> Keys(const Json& object, std::string_view name) {
    std::vector<Key> keys;
    for (const Json& key : ListMember(object, name)) {
        keys.push_back({TextMember(key, "id"), TextMember(key, "modulus"), TextMember(key, "exponent")});
    }
    return keys;
}

}  // namespace

std::optional<Envelope> Envelope::Parse(std::string_view wire) {
    try {
        const Json object = ParseJson(wire);
        // A text such as [1] is sound JSON but no object, and is refused before a member is looked
        // up.
        if (!object.is_object()) return std::nullopt;
        // A missing member does not fail the parse, and the payload and signature are still
        // undecoded here.
        return Envelope{TextMember(object, "keyId"), TextMember(object, "payload"), TextMember(object, "signature")};
    } catch (const FormatException&) {
        // Only a format error becomes an empty result; other exceptions pass through to the
        // caller.
        return std::nullopt;
    }
}

ProductionNetworkConfig::Bootstrap ProductionNetworkConfig::Bootstrap::Parse(std::string_view json) {
    // Nothing is caught here, so a malformed record raises an exception, unlike a malformed
    // envelope.
    const Json object = ParseJson(json);
    return {Texts(object, "configUrls"), Keys(object, "keys")};
}

// Converts types and applies no rule to the values, so a parsed configuration still has to go
// through Validate.
ProductionNetworkConfig::Config ProductionNetworkConfig::Config::Parse(std::string_view json) {
    const Json object = ParseJson(json);
    // These initializers must keep the order in which Config declares its fields, or the code does
    // not compile. For gameTlsSpkiSha256 a missing member gives no list, while [] gives an empty
    // one; CheckGameEndpoints refuses the first and demands the second for the legacy transport.
    return {
        .environment = TextMember(object, "environment"),
        .schemaVersion = IntegerMember(object, "schemaVersion"),
        .revision = IntegerMember(object, "revision"),
        .issuedAt = IntegerMember(object, "issuedAt"),
        .expiresAt = IntegerMember(object, "expiresAt"),
        .loginBase = TextMember(object, "loginBase"),
        .gateway = TextMember(object, "gateway"),
        .adminBase = TextMember(object, "adminBase"),
        .fileUploadUrl = TextMember(object, "fileUploadUrl"),
        .fileDownloadBase = TextMember(object, "fileDownloadBase"),
        .downloadPage = TextMember(object, "downloadPage"),
        .resourceRoot = TextMember(object, "resourceRoot"),
        .legacyConfigUrl = TextMember(object, "legacyConfigUrl"),
        .configUrls = Texts(object, "configUrls"),
        .gameTransport = TextMember(object, "gameTransport"),
        .gameTlsSpkiSha256 =
            FindMember(object, "gameTlsSpkiSha256") ? std::optional(Texts(object, "gameTlsSpkiSha256")) : std::nullopt,
        .resourceSigningKeys = Keys(object, "resourceSigningKeys"),
        .androidResourceMinimum = IntegerMember(object, "androidResourceMinimum"),
        .iosResourceMinimum = IntegerMember(object, "iosResourceMinimum"),
        .androidElectronicResourceMinimum = IntegerMember(object, "androidElectronicResourceMinimum"),
        .iosElectronicResourceMinimum = IntegerMember(object, "iosElectronicResourceMinimum"),
    };
}

}  // namespace torvane

// The signed configuration that names every server of the platform. Nothing is contacted, fetched or run until one is
// current, and there is no other environment to fall back to. docs/configuration.md describes the formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/action.h"
#include "base/bytes.h"
#include "base/files.h"
#include "base/url.h"
#include "engine/scene/component.h"

namespace torvane {

class WebRequest;

// Obtains the configuration, checks it, caches it and keeps it current for the whole run. Main thread only.
class ProductionNetworkConfig final : public Component {
public:
    // The cap on a configuration's envelope.
    static constexpr size_t MaxBytes = 32768;
    static constexpr std::string_view PinnedTransport = "pinned-ip-tls";
    static constexpr std::string_view LegacyTransport = "legacy-ip";

    // An RSA public key; the two numbers are big-endian, in Base64.
    struct Key {
        std::string id;
        std::string modulus;
        std::string exponent;
    };

    // The trust root that is packaged with the app.
    struct Bootstrap {
        // FormatException for malformed JSON or a member of the wrong type.
        static Bootstrap Parse(std::string_view json);

        std::vector<std::string> configUrls;
        std::vector<Key> keys;
    };

    struct Config {
        // Reads without validating: an absent member is 0 or empty. FormatException for malformed JSON or a member of
        // the wrong type.
        static Config Parse(std::string_view json);

        std::string environment;
        int64_t schemaVersion = 0;
        int64_t revision = 0;
        int64_t issuedAt = 0;  // Unix seconds
        int64_t expiresAt = 0;
        std::string loginBase;
        std::string gateway;
        std::string adminBase;
        std::string fileUploadUrl;
        std::string fileDownloadBase;
        std::string downloadPage;
        std::string resourceRoot;
        std::string legacyConfigUrl;
        std::vector<std::string> configUrls;
        std::string gameTransport;
        std::optional<std::vector<std::string>> gameTlsSpkiSha256;  // always present in a valid configuration
        std::vector<Key> resourceSigningKeys;
        int64_t androidResourceMinimum = 0;
        int64_t iosResourceMinimum = 0;
        int64_t androidElectronicResourceMinimum = 0;
        int64_t iosElectronicResourceMinimum = 0;
    };

    // Starts the one component. `ready` runs at most once: when a configuration is first current after a fetch. Until
    // then the player is offered a retry; after it, the configuration is refreshed silently.
    static void Begin(Action<> ready);

    // Whether `Require` would answer.
    static bool IsCurrent();
    // The current configuration, which is never changed in place. InvalidOperationException when there is none or it
    // has expired.
    static std::shared_ptr<const Config> Require();
    // The current configuration's text exactly as it was signed, or "" when there is none. Raises once it has expired.
    static std::string SnapshotJson();
    static std::string ResourceRoot() { return Require()->resourceRoot; }
    static std::string LegacyConfigUrl() { return Require()->legacyConfigUrl; }

    // Makes a verified, validated configuration current and publishes its endpoints. InvalidDataException when that
    // would go back, or change the text of the current revision.
    static void Accept(Config c, std::string json);

    // Ties a script's request to the configuration: plain HTTP goes to the legacy game entry only, and never by a
    // redirect; the login server is reached without redirects and judged by the pins. InvalidOperationException when
    // it must not be sent.
    static void ConfigureGameRequest(WebRequest& request);
    static bool IsLegacyGameRequest(const Url& endpoint);

    // The payload of a signed envelope, as strict UTF-8. InvalidDataException when the envelope is refused,
    // FormatException for malformed Base64 or UTF-8 in it. Any thread may call.
    static std::string VerifyPayload(std::string_view wire, std::span<const Key> keys, size_t maxBytes);
    static std::string Verify(std::string_view wire, const Bootstrap& trust) {
        return VerifyPayload(wire, trust.keys, MaxBytes);
    }

    // InvalidDataException for the first field that breaks its rule. No rule is relaxed for `editorTest`.
    static void Validate(const Config& c, int64_t now, bool editorTest = false);

    // Unix seconds on the engine's clock.
    static int64_t Now();

private:
    Routine Run(Action<> ready);
    void LoadTrust();
    void LoadCache();
    Routine RefreshRemote();
    // Takes a downloaded envelope through all its stages. False, with an error in the log, when one refuses it.
    bool Adopt(ByteView body);
    void ShowPrompt();
    void HidePrompt();

    Bootstrap bootstrap;
    // The highest revision that was ever accepted. It bars a rollback even when it has expired and is not current.
    int64_t highestRevision = 0;
    std::string highestJson;
    int cacheSlot = -1;  // the cache file that holds it
    bool retryRequested = false;
    bool startupPromptVisible = false;
    // Why the disk would not take the last envelope, which was sound; nothing when it was not that.
    std::optional<Files::StorageFault> couldNotSave;
};

}  // namespace torvane

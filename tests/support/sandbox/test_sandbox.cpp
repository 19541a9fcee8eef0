/*
 * Connects the running engine to a sandbox's servers. Attach hands over the CA file, the host
 * mappings and the bootstrap text, and MakeCurrent installs a configuration on the client's side
 * and publishes the same one on the sandbox.
 */
#include "support/sandbox/test_sandbox.h"

#include "base/files.h"
#include "base/json.h"
#include "config/trust_settings.h"
#include "engine/web/network_settings.h"

namespace torvane {

std::string TestKeysFolder() { return TORVANE_TEST_KEYS; }

ProductionNetworkConfig::Key TrustedKey(const sandbox::SigningKey& key) {
    const Json record = key.PublicRecord();
    return {record["id"], record["modulus"], record["exponent"]};
}

void TestSandbox::Attach() const {
    auto& network = Slot<NetworkSettings>();
    // Assigns the whole settings anew, so a repeated Attach does not pile up mappings.
    network = {.caFile = CaFile()};
    for (const std::string& mapping : ConnectTo()) network.connectTo.push_back(ConnectMapping::Parse(mapping));
    Slot<TrustSettings>().bootstrap = Files::ReadText(BootstrapFile());
}

void TestSandbox::MakeCurrent(sandbox::Transport transport) {
    MakeCurrent(Configuration(ProductionNetworkConfig::Now(), transport));
}

void TestSandbox::MakeCurrent(const Json& configuration) {
    const std::string json = ToJsonText(configuration);
    // The text goes along with the configuration parsed from it.
    ProductionNetworkConfig::Accept(ProductionNetworkConfig::Config::Parse(json), json);
    PublishConfiguration(configuration);
}

}  // namespace torvane

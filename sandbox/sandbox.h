// A stand-in for the platform's servers, for development and tests. It is never linked into the app.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "sandbox/http_server.h"
#include "sandbox/keys.h"

namespace torvane::sandbox {

// The addresses that the sandbox's configuration names. None is ever looked up: each is mapped to loopback.
inline const std::string WebHost = "sandbox.torvane.test";
inline const std::string WebOrigin = "https://" + WebHost;
inline const std::string ConfigPath = "/config/production.json";
inline const std::string ResourcesPath = "/resources/";
inline const std::string UploadPath = "/api/public/media/upload-ticket";
inline const std::string FilesPath = "/files/";
// A configuration must name a public game address.
inline const std::string GameHost = "192.88.99.1";
inline constexpr int LoginPort = 2300;
inline constexpr int GatewayPort = 2000;

class Gateway;

// Writes a file of what the sandbox publishes, with the folders above it: readable by all whatever the umask, as an
// ordinary web server that is handed the folder serves only such files.
void WritePublic(const std::string& path, std::string_view content);

enum class Transport { Pinned, Legacy };

// The servers run from construction to destruction. Its own members are for one thread.
class Sandbox {
public:
    // What it publishes goes to `folder`. Keys are taken from `keysFolder`, and made there if they are missing.
    Sandbox(std::string folder, std::string keysFolder);
    ~Sandbox();

    // WebOrigin, with a certificate that chains to `CaFile`. It serves `WebRoot` at "/": the URL of a file is WebOrigin
    // and the file's path below that folder. It also has the endpoints of "sandbox/media_service.h" and
    // "sandbox/speech_service.h".
    HttpServer& Web() { return *web; }
    std::string WebRoot() const { return folder + "/www"; }
    // GameHost at LoginPort, in both transports, with `GameIdentity`. It starts with the routes of
    // "sandbox/accounts.h".
    HttpServer& Login() { return *login; }
    // GameHost at GatewayPort, likewise.
    Gateway& GameGateway() { return *gateway; }
    // Another server, for https://host/ and http://host/, with a certificate that chains to `CaFile`.
    HttpServer& AddSite(const std::string& host);
    // Sends a destination to a loopback port, in place of any earlier mapping of it.
    void Map(const std::string& host, int port, int loopbackPort);

    const KeyStore& Keys() const { return keys; }
    SigningKey ConfigKey() const { return keys.Signing("sandbox-config"); }
    SigningKey ResourceKey() const { return keys.Signing("sandbox-resources"); }
    // Signed by itself, so that only its pin makes it trusted.
    const Identity& GameIdentity() const { return gameIdentity; }

    // A sound configuration for this sandbox, issued at `now` for thirty days. Each has a higher revision than the one
    // before: 1, 2, 3 and so on. The resource minimums are 1.
    Json Configuration(int64_t now, Transport transport = Transport::Pinned);
    // Signs the configuration and serves it at ConfigPath.
    void PublishConfiguration(const Json& configuration);

    // What the app must be given to use this sandbox: --bootstrap, --ca-file and each --connect-to.
    std::string BootstrapFile() const { return folder + "/production-bootstrap.json"; }
    std::string CaFile() const { return folder + "/ca.pem"; }
    std::vector<std::string> ConnectTo() const;
    // The same as a command line.
    std::vector<std::string> Arguments() const;

private:
    std::string folder;
    KeyStore keys;
    Identity gameIdentity;
    int64_t revision = 0;
    std::map<std::pair<std::string, int>, int> mappings;
    std::vector<std::unique_ptr<HttpServer>> servers;
    HttpServer* web = nullptr;
    HttpServer* login = nullptr;
    std::unique_ptr<Gateway> gateway;
};

}  // namespace torvane::sandbox

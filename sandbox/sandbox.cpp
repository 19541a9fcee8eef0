/*
 * Builds the servers that the app is run against on loopback: a web site, a login server and a
 * gateway. The constructor writes the CA and bootstrap files, starts the servers and records in
 * `mappings` which loopback port stands for each public host and port. Configuration names only
 * the public addresses, and Arguments turns the mappings into the options that lead the app to the
 * real ports. A configuration reaches the app only once PublishConfiguration has signed it and put
 * it below the web root.
 */
#include "sandbox/sandbox.h"

#include <fmt/format.h>

#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "sandbox/accounts.h"
#include "sandbox/gateway.h"
#include "sandbox/media_service.h"
#include "sandbox/speech_service.h"

namespace torvane::sandbox {
namespace {

// Thirty days in seconds, 2592000, the unit of `now` in Configuration.
constexpr int64_t ConfigurationLifetime = 30 * 24 * 3600;

using std::filesystem::perms;

// The folders that it makes may be entered by all, whatever the umask; those that exist are the user's.
void CreatePublicFolder(const std::string& folder) {
    if (folder.empty() || Files::FolderExists(folder)) return;
    // Parents come first; the recursion ends at a folder that exists or at an empty path.
    CreatePublicFolder(Files::FolderOf(folder));
    Files::CreateFolder(folder);
    std::filesystem::permissions(
        folder, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
}

}  // namespace

void WritePublic(const std::string& path, std::string_view content) {
    CreatePublicFolder(Files::FolderOf(path));
    Files::Replace(path, content, Files::Durability::Cached);
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

// `gameIdentity` is made with a key from `keys`, so `keys` must be initialized before it. Unlike
// the web sites, it is issued without passing the authority; a pinned configuration gives the app
// its pin instead.
Sandbox::Sandbox(std::string path, std::string keysFolder)
    : folder(Files::FullPath(path)),
      keys(std::move(keysFolder)),
      gameIdentity(IssueCertificate(CertificateRequest::ForHost(GameHost), keys.Key("game"))) {
    WritePublic(CaFile(), keys.Authority().certificatePem);
    WritePublic(BootstrapFile(), ToJsonText({{"configUrls", Json::array({WebOrigin + ConfigPath})},
                                             {"keys", Json::array({ConfigKey().PublicRecord()})}}));
    CreatePublicFolder(WebRoot());
    // `servers` owns each server through a unique_ptr, so this pointer and `login` stay valid when
    // more servers are added.
    web = &AddSite(WebHost);
    web->ServeFolder("/", WebRoot());
    ServeMedia(*web, folder + "/storage", WebRoot() + FilesPath);
    ServeSpeech(*web);
    ServeMadeMedia(*web);
    login = servers.emplace_back(std::make_unique<HttpServer>(gameIdentity)).get();
    Map(GameHost, LoginPort, login->Port());
    ServeLoginBase(*login);
    gateway = std::make_unique<Gateway>(gameIdentity);
    Map(GameHost, GatewayPort, gateway->Port());
}

// Defined here, where Gateway is a complete type, as deleting it through its unique_ptr requires.
Sandbox::~Sandbox() = default;

HttpServer& Sandbox::AddSite(const std::string& host) {
    const Identity authority = keys.Authority();
    const Identity identity = IssueCertificate(CertificateRequest::ForHost(host), keys.Key("web"), &authority);
    HttpServer& server = *servers.emplace_back(std::make_unique<HttpServer>(identity));
    // Both public ports lead to the same TLS server.
    for (const int port : {80, 443}) Map(host, port, server.Port());
    return server;
}

void Sandbox::Map(const std::string& host, int port, int loopbackPort) { mappings[{host, port}] = loopbackPort; }

// Each call raises the revision, whether or not the result is published. Legacy turns https and
// wss into http and ws for the login server and the gateway and leaves the list of pins empty; the
// web addresses stay the same.
Json Sandbox::Configuration(int64_t now, Transport transport) {
    const bool pinned = transport == Transport::Pinned;
    return {
        {"environment", "torvane-production"},
        {"schemaVersion", 1},
        {"revision", ++revision},
        {"issuedAt", now},
        {"expiresAt", now + ConfigurationLifetime},
        {"loginBase", fmt::format("{}://{}:{}/v1/", pinned ? "https" : "http", GameHost, LoginPort)},
        {"gateway", fmt::format("{}://{}:{}/game", pinned ? "wss" : "ws", GameHost, GatewayPort)},
        {"adminBase", WebOrigin + "/admin/"},
        {"fileUploadUrl", WebOrigin + UploadPath},
        {"fileDownloadBase", WebOrigin + FilesPath},
        {"downloadPage", WebOrigin + "/download"},
        {"resourceRoot", WebOrigin + ResourcesPath},
        {"legacyConfigUrl", WebOrigin + "/config/legacy.json"},
        {"configUrls", Json::array({WebOrigin + ConfigPath})},
        {"gameTransport", pinned ? "pinned-ip-tls" : "legacy-ip"},
        {"gameTlsSpkiSha256", pinned ? Json::array({gameIdentity.Pin()}) : Json::array()},
        {"resourceSigningKeys", Json::array({ResourceKey().PublicRecord()})},
        {"androidResourceMinimum", 1},
        {"iosResourceMinimum", 1},
        {"androidElectronicResourceMinimum", 1},
        {"iosElectronicResourceMinimum", 1},
    };
}

void Sandbox::PublishConfiguration(const Json& configuration) {
    WritePublic(WebRoot() + ConfigPath, ConfigKey().Sign(ToJsonText(configuration)));
}

std::vector<std::string> Sandbox::ConnectTo() const {
    std::vector<std::string> list;
    for (const auto& [from, port] : mappings)
        list.push_back(fmt::format("{}:{}:127.0.0.1:{}", from.first, from.second, port));
    return list;
}

std::vector<std::string> Sandbox::Arguments() const {
    std::vector<std::string> arguments{"--bootstrap", BootstrapFile(), "--ca-file", CaFile()};
    // The option is repeated for each mapping.
    for (const std::string& mapping : ConnectTo()) arguments.insert(arguments.end(), {"--connect-to", mapping});
    return arguments;
}

}  // namespace torvane::sandbox

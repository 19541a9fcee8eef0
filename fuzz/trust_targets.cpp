// What decides trust and fetches content. Inputs that travel signed are signed here, or go to the reader behind the
// signature.
#include <fmt/core.h>

#include <set>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "config/gateway_certificate.h"
#include "config/production_network_config.h"
#include "engine/codecs/zip.h"
#include "fuzz.h"
#include "lua/module_snapshot.h"
#include "sandbox/keys.h"
#include "stage.h"
#include "update/electronic_catalog.h"
#include "update/pack_index.h"
#include "update/signed_release.h"

namespace torvane::fuzz {
namespace {

using namespace DirectHotUpdateManager;
using Config = ProductionNetworkConfig::Config;

// Each Offer pairs a name with a factory that returns a Target: seeds, a run function for one
// input and, for the JSON formats, MutateJson. The builders below feed one another: Catalog is a
// file in ReleaseFiles, and ManifestOf and ReleaseOf both describe that tree. Publisher signs a
// release payload and hands it to the verifier, so a mutated payload gets to the checks behind the
// signature. Several factories run their own seed first, so a seed that has gone stale shows up at
// once.
constexpr int64_t Now = 1800000000;
// Named both in the catalog and in the release's files, which have to agree on it.
constexpr std::string_view OptionalBundle = "games/poker/table.assetbundle";

// The key is kept, so that the corpus stays signed from run to run.
sandbox::SigningKey Signer() { return sandbox::KeyStore(HomeFolder() + "/keys").Signing("fuzz"); }

// `pinned` switches four fields together: the schemes of loginBase and gateway, the transport's
// name and the list of pins, which is empty for "legacy-ip". The signing key is the public half of
// Signer(), so whatever Signer() signs can be verified against this configuration.
Json Configuration(bool pinned) {
    const std::string web = "https://web.torvane.example.com", s = pinned ? "s" : "";
    return {{"environment", "torvane-production"},
            {"schemaVersion", 1},
            {"revision", 1},
            {"issuedAt", Now},
            {"expiresAt", Now + 86400},
            {"loginBase", "http" + s + "://192.88.99.1:2300/v1/"},
            {"gateway", "ws" + s + "://192.88.99.1:2000/game"},
            {"adminBase", web + "/admin/"},
            {"fileUploadUrl", web + "/upload"},
            {"fileDownloadBase", web + "/files/"},
            {"downloadPage", web + "/download"},
            {"resourceRoot", web + "/resources/"},
            {"legacyConfigUrl", web + "/legacy.json"},
            {"configUrls", Json::array({web + "/config.json"})},
            {"gameTransport", pinned ? "pinned-ip-tls" : "legacy-ip"},
            {"gameTlsSpkiSha256", pinned ? Json::array({Sha256Hex({})}) : Json::array()},
            {"resourceSigningKeys", Json::array({Signer().PublicRecord()})},
            {"androidResourceMinimum", 1},
            {"iosResourceMinimum", 1},
            {"androidElectronicResourceMinimum", 1},
            {"iosElectronicResourceMinimum", 1}};
}

// The game's file and its dependency are both paths in ReleaseFiles, and the platform is the one
// that ReleaseOf and Publisher use.
std::string Catalog() {
    const Json game{{"id", "poker"},
                    {"version", Sha256Hex({})},
                    {"files", Json::array({OptionalBundle})},
                    {"dependencies", Json::array({"StreamingAssets"})}};
    return ToJsonText(
        {{"schemaVersion", 1}, {"profile", "electronic-v1"}, {"platform", "Android"}, {"games", Json::array({game})}});
}

// The catalog's text is itself a file of the release, so the manifest and the release payload both
// carry its digest. FileTree is a map, so every walk over the files goes in the order of their
// paths.
FileTree ReleaseFiles(std::string_view catalog) {
    return {{"StreamingAssets", "a"},
            {"assetbundle_build_target.txt", "Android"},
            {"electronic-games.json", std::string(catalog)},
            {"files.txt", "b"},
            {std::string(OptionalBundle), "c"},
            {"lua/Logic/Game.lua", "d"}};
}

// A header with the number of files, then path, MD5 and length in bytes. For ReleaseFiles the
// header says "Files|6", and the line for "files.txt" ends in "|1".
std::string ManifestOf(const FileTree& files) {
    std::string text = fmt::format("Version|1.0.1\nFiles|{}\n", files.size());
    for (const auto& [path, content] : files) {
        text += fmt::format("{}|{}|{}\n", path, Md5Hex(AsBytes(content)), content.size());
    }
    return text;
}

// manifestSha256 is taken over the exact text that ManifestOf gives for the same tree. A caller
// has to build the manifest and the release from equal files, or the two do not belong together.
std::string ReleaseOf(const FileTree& files) {
    Json entries = Json::array();
    for (const auto& [path, content] : files) {
        entries.push_back({{"path", path}, {"sha256", Sha256Hex(AsBytes(content))}, {"length", content.size()}});
    }
    return ToJsonText({{"kind", "ploxa6-resource-release"},
                       {"environment", "torvane-production"},
                       {"platform", "Android"},
                       {"profile", "electronic-v1"},
                       {"schemaVersion", 1},
                       {"sequence", 10000100089},
                       {"manifestSha256", Sha256Hex(AsBytes(ManifestOf(files)))},
                       {"files", entries}});
}

// A phone that trusts whatever it is asked to sign.
struct Publisher {
    SignedResourceRelease Verified(std::string_view payload) const {
        return SignedResourceRelease::Verify(signer.Sign(payload), "Android", config);
    }

    Stage stage{RuntimePlatform::Android};
    sandbox::SigningKey signer = Signer();
    // Carries the public record of the key that `signer` holds, since both come from Signer().
    Config config = Config::Parse(ToJsonText(Configuration(true)));
};

void ExpectInside(std::string_view path) { Expect(Files::Inside("/mirror", path).has_value(), "a path stays inside"); }

const Offer envelope("envelope", [] {
    const auto keys = Config::Parse(ToJsonText(Configuration(true))).resourceSigningKeys;
    const auto run = [keys](std::string_view wire) {
        // "signed" is the one payload this target signs, so a mutated wire that still verifies has
        // to yield exactly that.
        Expect(ProductionNetworkConfig::VerifyPayload(wire, keys, ProductionNetworkConfig::MaxBytes) == "signed",
               "only the signed payload is accepted");
    };
    return Target{{Signer().Sign("signed")}, run, MutateJson};
});

const Offer configuration("configuration", [] {
    const auto run = [stage = std::make_shared<Stage>(), wire = Signer().Sign("signed")](std::string_view text) {
        // The text is tried as a bootstrap first. Passes keeps a refusal there from ending the
        // run, so that a full configuration still reaches Config::Parse.
        Passes([&] { ProductionNetworkConfig::Verify(wire, ProductionNetworkConfig::Bootstrap::Parse(text)); });
        const Config config = Config::Parse(text);
        ProductionNetworkConfig::Validate(config, Now);
        // The dereference relies on the steps before it having let through only a root that parses
        // as a URL.
        Expect(Url::Parse(config.resourceRoot)->scheme == "https", "resources come over TLS");
        // The keys come from the input here, so there is no expected result to compare with,
        // unlike in the envelope target.
        ProductionNetworkConfig::VerifyPayload(wire, config.resourceSigningKeys, wire.size());
    };
    const Json bootstrap{{"configUrls", Json::array({"https://a.example.com/c"})},
                         {"keys", Json::array({Signer().PublicRecord()})}};
    Config seed = Config::Parse(ToJsonText(Configuration(true)));
    // Now equals the seed's issuedAt and lies a day before its expiresAt, so the outcome does not
    // depend on the real clock. Only the pinned form is checked; the other two seeds go in as they
    // are.
    Expect(Passes([&] { ProductionNetworkConfig::Validate(seed, Now); }), "the seed is a valid configuration");
    return Target{
        {ToJsonText(Configuration(true)), ToJsonText(Configuration(false)), ToJsonText(bootstrap)}, run, MutateJson};
});

const Offer release("release", [] {
    const FileTree files = ReleaseFiles(Catalog());
    // The manifest's text stays fixed while the release payload varies. The shared pointer lets
    // copies of the lambda use one Publisher.
    const auto run = [publisher = std::make_shared<Publisher>(), text = ManifestOf(files)](std::string_view payload) {
        for (const ResourceFile& file : BindManifest(publisher->Verified(payload), text).files) {
            ExpectInside(file.RelativePath);
        }
    };
    Expect(Passes([&] { run(ReleaseOf(files)); }), "the seed is a valid release");
    return Target{{ReleaseOf(files)}, run, MutateJson};
});

const Offer games("games", [] {
    const auto run = [publisher = std::make_shared<Publisher>()](std::string_view text) {
        // The release and the manifest are rebuilt around each input, so their digests fit
        // whatever the catalog has become, and the catalog's own reader is what gets tested.
        const FileTree files = ReleaseFiles(text);
        const auto verified = publisher->Verified(ReleaseOf(files));
        const auto catalog = ElectronicResourceCatalog::Parse(AsBytes(text), "Android", verified,
                                                              BindManifest(verified, ManifestOf(files)).files);
        Expect(!catalog.IsOptional("files.txt"), "only bundles are optional");
    };
    Expect(Passes([&] { run(Catalog()); }), "the seed is a valid catalog");
    return Target{{Catalog()}, run, MutateJson};
});

const Offer manifest("manifest", [] {
    const auto run = [](std::string_view text) {
        std::string error;
        const auto parsed = TryParseManifest(std::string(text), error);
        if (!parsed) return Expect(!error.empty(), "a refusal has a reason");
        for (const ResourceFile& file : parsed->files) {
            // Only paths that IsSafePath accepts are held to the promise; the parser may let
            // others through.
            if (SignedResourceRelease::IsSafePath(file.RelativePath)) ExpectInside(file.RelativePath);
        }
        // The results of these two calls are dropped: they only have to cope with whatever the
        // parser accepted.
        ShouldTryResourcePacks(parsed->files, parsed->files);
        ElectronicResourceCatalog::ImmutableRoot("https://a.example/electronic/current/", parsed->version);
    };
    return Target{{ManifestOf(ReleaseFiles(Catalog()))}, run};
});

const Offer packIndex("pack-index", [] {
    std::string error;
    const Manifest listed = *TryParseManifest(ManifestOf(ReleaseFiles(Catalog())), error);
    Seeds seeds;
    for (const char* prefix : {"resource-pack-", "small-files-"}) {
        // The index names the hash of the manifest it belongs to. The reference is taken anew for
        // each prefix, as a further emplace_back may move the strings.
        std::string& text = seeds.emplace_back("Version|1\nManifestMd5|" + listed.hash + "\n");
        for (int pack = 0; pack < 4; ++pack) text += fmt::format("Pack|{}{}.zip|{}|9\n", prefix, pack, Sha256Hex({}));
        for (int count = 0; const ResourceFile& file : listed.files) {
            // Files are dealt out in turn: six files go to packs 0, 1, 2, 3, 0 and 1, so no pack
            // is left empty.
            text += fmt::format("File|{}{}.zip|{}\n", prefix, count++ % 4, file.RelativePath);
        }
    }
    const auto run = [listed](std::string_view text) {
        std::string error;
        // Both readers get each input, whichever prefix its seed had. The whole manifest is passed
        // as the missing files, which is why the sum below is compared with all of them.
        for (const auto& packs : {TryParseResourcePackIndex(text, listed, listed.files, listed.files, error),
                                  TryParseSmallFilePackIndex(text, listed, listed.files, error)}) {
            if (!packs) continue;
            size_t files = 0;
            for (const SmallFilePackDescriptor& pack : *packs) {
                Expect(Files::NameOf(pack.FileName) == pack.FileName, "a pack's name is no path");
                files += pack.Files.size();
            }
            Expect(files == listed.files.size(), "each missing file is in one pack");
        }
    };
    return Target{seeds, run};
});

// libzip reads the archive, without our coverage. What is ours is the limit on its directory, which is checked for a
// file before libzip opens it, and the limits on what an entry gives.
const Offer pack("pack", [] {
    const auto run = [path = ScratchFolder() + "/pack.zip"](std::string_view bytes) {
        WriteFile(path, bytes);
        // A directory limit of 256 bytes is tried first, inside Passes, so that a refusal there
        // does not keep the archive from being opened with the larger limit.
        Passes([&] { ZipReader::FromFile(path, 256); });
        ZipReader archive = ZipReader::FromFile(path, 1 << 16);
        for (const ZipReader::Entry& entry : archive.Entries()) {
            // `room` is the limit for the read and also what is left of it. It is unsigned, so
            // each piece is checked before it is subtracted: for an entry of 300 bytes, a piece of
            // 300 leaves 0, and one more byte fails.
            uint64_t room = std::min<uint64_t>(entry.size, 1 << 20);
            const auto take = [&](ByteView piece) {
                Expect(piece.size() <= room, "an entry stays within its limit");
                room -= piece.size();
            };
            Passes([&] { archive.Read(entry, room, take); });
            Passes([&] { archive.Read(entry, 1 << 20); });
        }
    };
    // The run of 300 equal letters gives the compressed seed something to shrink.
    const FileTree files{{"a/b.lua", std::string(300, 'x')}, {"c", "d"}};
    return Target{{Zip(files), Zip(files, true)}, run};
});

// The input is "files.txt", and after a NUL a module, whose digest takes the place of each "$".
const Offer contentIndex("content-index", [] {
    const std::string root = ScratchFolder() + "/content";
    WriteFile(root + "/lua/Main.lua", "return 1");
    const auto run = [root](std::string_view input) {
        // Without a NUL, find gives npos and `cut` becomes the input's length. The second min then
        // keeps substr from starting past the end, which would throw, and the module is empty.
        const size_t cut = std::min(input.find('\0'), input.size());
        const std::string_view source = input.substr(std::min(cut + 1, input.size()));
        WriteFile(root + "/lua/Logic/Game.lua", source);
        // The digest is put in after the module is known, so a mutated module still matches its
        // line in the index.
        WriteFile(root + "/files.txt", ReplaceAll(input.substr(0, cut), "$", Md5Hex(AsBytes(source))));
        const auto snapshot = IndexedLuaSourceSnapshot::Load(root, [](std::string_view path, ByteView) {
            ExpectInside(path);
            return true;
        });
        for (const std::string& name : snapshot->GetModuleNames()) {
            Expect(snapshot->Load(name).has_value(), "a listed module loads");
        }
    };
    // The NUL is added as a char, because inside a literal it would end the text. Main.lua is
    // written once and never changes, so its digest is spelled out, while Game.lua uses "$".
    const std::string seed =
        "lua/Main.lua|" + Md5Hex(AsBytes("return 1")) + "\r\nlua/Logic/Game.lua|$\nui/a|$\n" + '\0' + "#!lua\nreturn 2";
    Expect(Passes([&] { run(seed); }), "the seed is a valid index");
    return Target{{seed}, run};
});

// The input is tried as a list of names and as a whole certificate.
const Offer certificate("certificate", [] {
    const std::string key = sandbox::KeyStore(HomeFolder() + "/keys").Key("fuzz");
    Seeds seeds;
    std::vector<std::string> pins;
    for (const char* host : {"192.88.99.1", "game.example.com"}) {
        const auto identity = sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost(host), key);
        seeds.emplace_back(AsText(identity.Der()));
        // Assigned, not appended: the list ends up with the pin of the last certificate. Both are
        // issued with the same key.
        pins = {identity.Pin()};
    }
    std::string names;
    // Each name is wrapped under its own tag, and the joined names are wrapped once more as the
    // list. The second name is raw bytes, not text.
    for (const auto& [tag, name] : {std::pair(0x82, "*.example.com"), std::pair(0x87, "\xc0\x58\x63\x01")}) {
        names += AsText(GatewayCertificate::Der(tag, AsBytes(name)));
    }
    seeds.emplace_back(AsText(GatewayCertificate::Der(0x30, AsBytes(names))));

    // The body does not use the stage; capturing it keeps the engine alive as long as the lambda.
    const auto run = [stage = std::make_shared<Stage>(), pins](std::string_view input) {
        const ByteView der = AsBytes(input);
        for (const char* address : {"wss://192.88.99.1/", "wss://game.example.com/", "wss://[2001:db8::1]/"}) {
            const Url endpoint = *Url::Parse(address);
            GatewayCertificate::MatchesSubjectAltName(endpoint, der);
            // ValidatePinned has to give its verdict without raising, whatever the bytes are.
            // Validate, on the next line, is free to refuse.
            Expect(Passes([&] { GatewayCertificate::ValidatePinned(endpoint, der, pins); }), "pinning never raises");
            Passes([&] { GatewayCertificate::Validate(endpoint, der, {{ToBytes(der)}}); });
        }
    };
    return Target{seeds, run};
});

}  // namespace
}  // namespace torvane::fuzz

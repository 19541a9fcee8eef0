/*
 * Publishes numbered releases to sandbox servers, runs the hot update against them and checks the
 * result. Publish marks each release in its Main script; BeginLaunch restarts the engine and
 * starts the update; Outcome steps until it completes or shows a message, and returns the mark or
 * that message. Fetched and ExpectMirrorHolds then examine the requests made and the files in the
 * mirror.
 */
#include "support/release/update_test.h"

#include <cstring>
#include <random>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/codecs/zip.h"
#include "engine/scene/scene_object.h"
#include "lua/module_snapshot.h"
#include "ui/tips.h"
#include "update/failure.h"
#include "update/hot_update.h"
#include "update/resource_cache.h"

namespace torvane {
namespace {

class UpdateHost final : public Component {};

std::string VersionOf(int number) { return sandbox::ReleaseLabel::Numbered(number).version; }

}  // namespace

// Makes a bundle of exactly `length` bytes by first measuring an empty one: if that took 120
// bytes, a length of 1000 would leave 880 for noise. The length must not be below the empty size,
// because the subtraction is unsigned.
std::string NoiseBundle(size_t length, unsigned seed) {
    const auto bundle = [&](size_t noise) {
        ZipWriter writer;
        writer.Add("noise.bytes", ToBytes(Noise(noise, seed)), ZipWriter::Method::Store);
        return std::string(AsText(writer.Finish()));
    };
    // A stored entry costs the same few bytes whatever its length.
    return bundle(length - bundle(0).size());
}

std::string Noise(size_t length, unsigned seed) {
    std::mt19937_64 random(seed);
    // The 8 spare bytes let whole words cover any length: for 10 the block has 18 bytes, words
    // fill the first 16, and only 10 are used.
    std::string block(std::min<size_t>(length, 65536) + 8, 0);
    for (size_t at = 0; at + 8 <= block.size(); at += 8) {
        const uint64_t word = random();
        std::memcpy(block.data() + at, &word, 8);
    }
    // The block is longer than a compressor looks back.
    std::string bytes;
    while (bytes.size() < length) bytes.append(block, 0, length - bytes.size());
    return bytes;
}

FileTree ManySmallFiles(unsigned seed) {
    FileTree files;
    // Each file has its own seed, and nearby seeds of the set do not overlap: 1 uses 100 to 163, 2
    // uses 200 to 263.
    for (unsigned i = 0; i < 64; ++i) files["small/" + std::to_string(i) + ".bytes"] = Noise(16384, seed * 100 + i);
    return files;
}

UpdateTest::UpdateTest(RuntimePlatform platform)
    : SandboxTest(platform),
      target(platform == RuntimePlatform::Android ? "Android" : "iOS"),
      publisher(servers, target),
      mirror(Util::DataPath()) {}

void UpdateTest::Publish(int number, FileTree more) {
    // Entries the caller gave under these names win, since `insert` does not overwrite. Outcome
    // reads the release back from the first line of Main, so a replacement needs a first line of
    // the same form.
    more.insert({{"lua/Main.lua", "-- release " + std::to_string(number)},
                 {"lua/Logic/Game.lua", "Game = {}"},
                 {"ui/牌 #1.assetbundle", NoiseBundle(100'000, 1)},
                 {"empty.txt", ""},
                 {"games/poker/table.assetbundle", NoiseBundle(200'000, 2)},
                 {"games/tiles/table.assetbundle", NoiseBundle(1000, 3)}});
    const TempFolder content;
    for (const auto& [path, bytes] : more) content.Write(path, bytes);
    publisher.Publish(content.Path(), sandbox::ReleaseLabel::Numbered(number), {{"poker", {"ui/牌 #1.assetbundle"}}});
}

std::string UpdateTest::Served(int number, std::string_view path) const {
    return Files::Combine(publisher.ReleaseFolder(VersionOf(number)), path);
}

void UpdateTest::BeginLaunch() {
    Restart();
    Json configuration = servers.Configuration(ProductionNetworkConfig::Now());
    // The test's last chance to alter the configuration before the servers hand it out.
    if (configure) configure(configuration);
    servers.MakeCurrent(configuration);
    // Requests and completions start from nothing, so that Fetched and Outcome speak of this
    // launch alone.
    web.ClearRequests();
    completions = 0;
    host = SceneObject::Create("host").AddComponent<UpdateHost>();
    DirectHotUpdateManager::UpdateCompleteHandler() = [this] { ++completions; };
    DirectHotUpdateManager::Start(*host);
}

std::string UpdateTest::Outcome() {
    if (!StepUntil([&] { return completions > 0 || UpdateTip::Message(); })) return "the update never ended";
    if (const auto& message = UpdateTip::Message()) {
        // A message and a completion exclude each other, and after a message no Lua may be handed
        // out.
        EXPECT_EQ(completions, 0);
        EXPECT_RAISES(DirectHotUpdateManager::TakeVerifiedLua(), InvalidOperationException, "was not verified");
        return *message;
    }
    const auto main = DirectHotUpdateManager::TakeVerifiedLua()->Load("Main");
    // Drops the leading "-- ", so "-- release 3" gives "release 3".
    return std::string(SplitLines(AsText(main->Utf8Source)).at(0).substr(3));
}

std::string UpdateTest::Launch() {
    BeginLaunch();
    return Outcome();
}

std::string UpdateTest::Retry() {
    web.ClearRequests();
    UpdateTip::OnSureHandler();
    return Outcome();
}

std::multiset<std::string> UpdateTest::Fetched() {
    const std::string releases = "/releases/";
    std::multiset<std::string> paths;
    for (const sandbox::Request& request : web.Requests(releases)) {
        // Cuts off everything through the release's own folder: "/x/releases/7/ui/a.txt" gives
        // "ui/a.txt".
        paths.insert(request.path.substr(request.path.find('/', request.path.find(releases) + releases.size()) + 1));
    }
    // Erasing by value removes every copy of these two; other paths keep their repeats, so a file
    // fetched twice counts twice.
    paths.erase("electronic-games.json");
    paths.erase("assetbundle_build_target.txt");
    return paths;
}

void UpdateTest::ExpectMirrorHolds(int number, const std::set<std::string>& gameFiles, bool sinceUpdateBegan) {
    EXPECT_TRUE(IsCommitted());
    EXPECT_EQ(Files::ReadText(mirror + "version.txt"), VersionOf(number));
    std::map<std::string, std::string> expected, found;
    for (const std::string& path : Files::List(Served(number, ""), true)) {
        // Packs and unlisted game files are left out of what is expected, so the comparison fails
        // if the mirror holds one.
        const bool pack = path.starts_with("resource-pack") || path.starts_with("small-files");
        if (pack || (path.starts_with("games/") && !gameFiles.contains(path))) continue;
        expected[path] = Sha256HexOfFile(Served(number, path));
    }
    for (const std::string& path : Files::List(mirror, true)) found[path] = Sha256HexOfFile(mirror + path);
    for (const char* record : {"hot_update_manifest.txt", "hot_update_manifest.md5", "version.txt",
                               "release.signed.json", "torvane-production-resources.complete"}) {
        // `erase` returns how many it removed, so this also checks that each record exists.
        EXPECT_EQ(found.erase(record), 1u) << record;
    }
    // This record is allowed but not required, so the result of `erase` is not checked.
    if (sinceUpdateBegan) found.erase("hot_update_manifest.placed");
    // A kill may leave the unfinished copy of a record. Only a start of the program deletes it, and this is none.
    std::erase_if(found, [](const auto& file) { return Files::IsTemporary(Files::NameOf(file.first)); });
    EXPECT_THAT(found, ::testing::ContainerEq(expected));
}

void UpdateTest::ExpectNoMixedReleaseRunsOffline(const std::vector<int>& numbers) {
    // With the current release unavailable, the launch has only the mirror to start from: it must
    // run one of the given releases, whole and without game files, or report that there is nothing
    // to start from.
    web.Inject("/current/", sandbox::Fault::Status(503));
    const std::string outcome = Launch();
    web.ClearFaults();
    for (const int number : numbers) {
        if (outcome == "release " + std::to_string(number)) return ExpectMirrorHolds(number, {}, true);
    }
    EXPECT_EQ(outcome, DirectHotUpdateManager::Messages::NothingToStartFrom);
}

bool UpdateTest::IsCommitted() const { return ProductionResourceCache::IsCommitted(mirror, target); }

}  // namespace torvane

// The formats are spelled out here on purpose, with nothing taken from the app: a test then sets two readings of them
// against each other.
#include "sandbox/release_publisher.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "engine/bundles/bundle_file.h"
#include "engine/codecs/zip.h"
#include "sandbox/sandbox.h"

namespace torvane::sandbox {
namespace {

using Dependencies = std::map<std::string, std::vector<std::string>>;

// The limit is inclusive: a file of exactly 65536 bytes is still a small one.
constexpr uint64_t SmallFileBytes = 65536;
// With fewer files than this, WritePacks writes neither packs nor an index.
constexpr size_t FewestPacks = 4;
constexpr size_t MostPacks = 8;

// A file of a release. Only one that was made here is held in memory.
struct Item {
    // A file from disk is read anew at each call, so the content folder must not change while it
    // is published: the digests come from the first read, and the copies and packs from later
    // ones.
    Bytes Read() const { return source.empty() ? made : Files::Read(source); }

    std::string path;
    std::string source;
    Bytes made;
    uint64_t length = 0;
    // The manifest and the script index use the MD5; the signed payload and the catalog's versions
    // use the SHA-256.
    std::string md5;
    std::string sha256;
};

// The id of the optional game that the file belongs to.
std::optional<std::string> GameOf(const Item& item) {
    // "games/chess/boards/a.assetbundle" belongs to "chess". "games/a.assetbundle" has only two
    // segments and "games/chess/notes.txt" is no bundle, so both count as base files.
    const auto segments = Split(item.path, "/");
    if (segments.size() < 3 || segments[0] != "games" || !item.path.ends_with(".assetbundle")) return std::nullopt;
    return std::string(segments[1]);
}

// All the files of a release, by path.
class Contents {
public:
    // The order matters. The files from disk come first, so that Supply only fills gaps, and the
    // catalog comes last, since it must list the placeholder game if there is one.
    Contents(const std::string& folder, const std::string& platform, const Dependencies& dependencies) {
        for (const std::string& path : Files::List(folder, true)) {
            const std::string source = Files::Combine(folder, path);
            if (path.ends_with(".assetbundle") || path == "StreamingAssets") RequireBundle(path, source);
            Add({path, source});
        }
        for (const char* needed : {"lua/Main.lua", "lua/Logic/Game.lua"}) {
            if (!items.contains(needed)) throw ArgumentException(fmt::format("'{}' holds no {}.", folder, needed));
        }
        if (items.contains("version.txt"))
            throw ArgumentException("A phone writes its own version.txt over a release's.");

        ZipWriter emptyManifest;
        emptyManifest.Add("AssetBundleManifest.json", ToBytes(R"({"bundles":{}})"));
        Supply("StreamingAssets", emptyManifest.Finish());
        // A catalog without a game is refused.
        if (std::ranges::none_of(items, [](const auto& entry) { return GameOf(entry.second).has_value(); })) {
            // An empty archive serves as the only bundle of a game called "none".
            Supply("games/none/none.assetbundle", ZipWriter().Finish());
        }
        Supply("assetbundle_build_target.txt", ToBytes(platform));
        // The index covers what lies below "lua/", which is complete by now, as nothing supplied
        // here goes there.
        Supply("files.txt", ToBytes(ScriptIndex()));
        Supply("electronic-games.json", ToBytes(Catalog(platform, dependencies)));
    }

    template <class Predicate>
    std::vector<const Item*> Where(Predicate wanted) const {
        // The pointers lead into `items`, so they hold only while this object lives. They come in
        // path order, because the map is sorted.
        std::vector<const Item*> found;
        for (const auto& [path, item] : items) {
            if (wanted(item)) found.push_back(&item);
        }
        return found;
    }
    std::vector<const Item*> All() const {
        return Where([](const Item&) { return true; });
    }

    // Makes the text of update.txt, such as "Version|1.0.2", "Files|7" and then a line of path,
    // MD5 and length for each file. ReadLabel takes the version back from the first line, so that
    // line must stay first.
    std::string Manifest(const std::string& version) const {
        std::string text = fmt::format("Version|{}\nFiles|{}\n", version, items.size());
        for (const auto& [path, item] : items) text += fmt::format("{}|{}|{}\n", path, item.md5, item.length);
        return text;
    }

private:
    // A phone would fail on it only once it has been committed.
    static void RequireBundle(const std::string& path, const std::string& source) {
        try {
            BundleFile::RequireReadable(source);
        } catch (const Exception& error) {
            throw ArgumentException(fmt::format("The host would not read the bundle '{}': {}", path, error.what()));
        }
    }

    void Add(Item item) {
        // The whole file is in memory only during this call; afterwards a file from disk is known
        // by its path, length and digests.
        const Bytes bytes = item.Read();
        item.length = bytes.size();
        item.md5 = Md5Hex(bytes);
        item.sha256 = Sha256Hex(bytes);
        items.emplace(item.path, item);
    }

    void Supply(const std::string& path, Bytes content) {
        // With no `source` set, Read returns `made`. Content that brings its own file of this name
        // keeps it.
        if (!items.contains(path)) Add({.path = path, .made = std::move(content)});
    }

    std::string ScriptIndex() const {
        std::string text = "Index|1\nPath|Md5\n";
        for (const auto& [path, item] : items) {
            if (path.starts_with("lua/")) text += fmt::format("{}|{}\n", path, item.md5);
        }
        return text;
    }

    // Lists each game with its bundles. The dependencies are a copy because looking up a game that
    // has none adds an empty list for it, which then appears in the catalog.
    std::string Catalog(const std::string& platform, Dependencies dependencies) const {
        std::map<std::string, std::vector<std::string>> bundles;
        std::map<std::string, std::string> digests;
        for (const auto& [path, item] : items) {
            if (const auto id = GameOf(item)) {
                bundles[*id].push_back(path);
                // The digests are joined in path order, so the version hashed from them below is
                // the same for the same bundles and changes when the bytes of any of them do.
                digests[*id] += item.sha256;
            }
        }
        Json games = Json::array();
        for (const auto& [id, files] : bundles) {
            games.push_back({{"id", id},
                             {"version", Sha256Hex(AsBytes(digests[id]))},
                             {"files", files},
                             {"dependencies", dependencies[id]}});
        }
        return ToJsonText(
            {{"schemaVersion", 1}, {"profile", "electronic-v1"}, {"platform", platform}, {"games", games}});
    }

    std::map<std::string, Item> items;
};

void Write(const std::string& folder, std::string_view name, ByteView content) {
    WritePublic(Files::Combine(folder, name), AsText(content));
}

Bytes PackOf(const std::vector<const Item*>& items) {
    ZipWriter pack;
    for (const Item* item : items) {
        const bool compressedAlready = item->path.ends_with(".assetbundle");
        pack.Add(item->path, item->Read(), compressedAlready ? ZipWriter::Method::Store : ZipWriter::Method::Deflate);
    }
    return pack.Finish();
}

// The largest files are dealt first, each to the lightest pack, so that the packs take about equally long.
std::vector<std::vector<const Item*>> Deal(std::vector<const Item*> items) {
    // The path decides between files of equal length, so that the same files are always dealt the
    // same way.
    std::ranges::sort(items, std::greater(), [](const Item* item) { return std::tie(item->length, item->path); });
    // There are never more packs than files. Of ten files, the first eight go to a pack each,
    // since an empty pack weighs 0 and a used one at least 1; the ninth then joins the lightest.
    std::vector<std::vector<const Item*>> packs(std::min(MostPacks, items.size()));
    std::vector<uint64_t> weights(packs.size());
    for (const Item* item : items) {
        const auto lightest = std::ranges::min_element(weights);
        packs[lightest - weights.begin()].push_back(item);
        *lightest += item->length + 1;  // an empty file weighs something too, or a pack could stay empty
    }
    return packs;
}

void WritePacks(const std::string& folder, std::string_view indexName, std::string_view packPrefix,
                const std::vector<const Item*>& items, const std::string& manifest) {
    if (items.size() < FewestPacks) return;
    // The manifest's MD5 ties the index to the one release whose files it describes.
    std::string index = fmt::format("Version|1\nManifestMd5|{}\n", Md5Hex(AsBytes(manifest)));
    // The packs are numbered from 1, as in "resource-pack-1.zip".
    for (int number = 1; const auto& members : Deal(items)) {
        const std::string name = fmt::format("{}{}.zip", packPrefix, number++);
        const Bytes pack = PackOf(members);
        Write(folder, name, pack);
        index += fmt::format("Pack|{}|{}|{}\n", name, Sha256Hex(pack), pack.size());
        for (const Item* item : members) index += fmt::format("File|{}|{}\n", name, item->path);
    }
    Write(folder, indexName, AsBytes(index));
}

// Makes the text to be signed. It holds no time of its own, so equal contents and an equal label
// give equal text, which PublishChanges relies on. The manifest's SHA-256 puts update.txt under
// the signature as well.
std::string Payload(const Contents& contents, const std::string& platform, const ReleaseLabel& label) {
    Json files = Json::array();
    for (const Item* item : contents.All()) {
        files.push_back({{"path", item->path}, {"sha256", item->sha256}, {"length", item->length}});
    }
    return ToJsonText({{"kind", "ploxa6-resource-release"},
                       {"environment", "torvane-production"},
                       {"platform", platform},
                       {"manifestSha256", Sha256Hex(AsBytes(contents.Manifest(label.version)))},
                       {"profile", "electronic-v1"},
                       {"schemaVersion", 1},
                       {"sequence", label.sequence},
                       {"files", files}});
}

// The version comes from the manifest's first line, "Version|1.0.7" giving "1.0.7", and the
// sequence from the Base64 payload inside the signed envelope. Without a signed file there is no
// current release.
std::optional<ReleaseLabel> ReadLabel(const std::string& currentFolder) {
    if (!Files::Exists(currentFolder + "/release.signed.json")) return std::nullopt;
    const Json envelope = ParseJson(Files::ReadText(currentFolder + "/release.signed.json"));
    const Json payload = ParseJson(AsText(FromBase64(TextMember(envelope, "payload"))));
    const std::string manifest = Files::ReadText(currentFolder + "/update.txt");
    return ReleaseLabel{std::string(Split(SplitLines(manifest).at(0), "|").at(1)), IntegerMember(payload, "sequence")};
}

}  // namespace

ReleasePublisher::ReleasePublisher(const Sandbox& sandbox, std::string platform)
    : ReleasePublisher(sandbox.WebRoot() + ResourcesPath, std::move(platform), sandbox.ResourceKey()) {}

// `platform` is declared before `root`, so it is already set when the path is built from it;
// `platformName` has been moved from by then. "Android" leads to "ploxa6/android/electronic" below
// the resources.
ReleasePublisher::ReleasePublisher(const std::string& resources, std::string platformName, SigningKey key)
    : platform(std::move(platformName)),
      root(fmt::format("{}/ploxa6/{}/electronic", Files::FullPath(resources), ToLower(platform))),
      key(std::move(key)) {}

void ReleasePublisher::Publish(const std::string& content, const ReleaseLabel& label,
                               const Dependencies& dependencies) const {
    // Read and checked before anything is deleted, so content that is refused leaves the existing
    // release as it was.
    const Contents contents(content, platform, dependencies);
    const std::string manifest = contents.Manifest(label.version);
    const std::string folder = ReleaseFolder(label.version);
    // Files left from an earlier release of the same version would otherwise stay among the new
    // ones without being in the manifest.
    Files::DeleteFolder(folder);
    for (const Item* item : contents.All()) Write(folder, item->path, item->Read());

    // The two selections overlap: a small base file is in both, a small bundle of a game only in
    // the second, and a large base file only in the first.
    const auto base = contents.Where([](const Item& item) { return !GameOf(item); });
    const auto small = contents.Where([](const Item& item) { return item.length <= SmallFileBytes; });
    WritePacks(folder, "resource-packs.txt", "resource-pack-", base, manifest);
    WritePacks(folder, "small-files-packs.txt", "small-files-", small, manifest);
    // Written however few small files there are, unlike the numbered packs.
    Write(folder, "small-files.zip", PackOf(small));

    // Last, so that no phone is sent to a folder that is still being filled.
    Write(CurrentFolder(), "update.txt", AsBytes(manifest));
    Write(CurrentFolder(), "release.signed.json", AsBytes(key.Sign(Payload(contents, platform, label))));
}

std::optional<ReleaseLabel> ReleasePublisher::Current() const { return ReadLabel(CurrentFolder()); }

ReleaseLabel ReleasePublisher::PublishChanges(const std::string& content, int64_t now) const {
    const auto current = Current();
    ReleaseLabel next{"1.0.1", FirstSequence + now};
    if (current) {
        // Signs the content as if it were the current release and compares the result with the
        // stored file. This works because the same input gives the same bytes, and because the
        // Publish below also passes no dependencies.
        const std::string unchanged = key.Sign(Payload(Contents(content, platform, {}), platform, *current));
        if (unchanged == Files::ReadText(CurrentFolder() + "/release.signed.json")) return *current;
        // Only the last part of the version is counted on: "1.0.7" leads to "1.0.8", and a last
        // part that is no number counts as 0 and leads to "1.0.1".
        next = ReleaseLabel::Numbered(ParseInteger<int>(Split(current->version, ".").back()).value_or(0) + 1);
        // Replaces the sequence that Numbered gave. The second value wins when the clock has gone
        // back or a second release falls within the same second, so the sequence still rises.
        next.sequence = std::max(FirstSequence + now, current->sequence + 1);
    }
    Publish(content, next);
    // Done after Publish, when the current documents already name the new version.
    if (current) Withdraw(current->version);
    return next;
}

void ReleasePublisher::Withdraw(const std::string& version) const { Files::DeleteFolder(ReleaseFolder(version)); }

}  // namespace torvane::sandbox

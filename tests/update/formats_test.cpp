// The rules that decide what is trusted, apart from any server.
#include <fmt/core.h>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "engine/scene/preferences.h"
#include "support/release/update_test.h"
#include "update/download_progress.h"
#include "update/electronic_catalog.h"
#include "update/pack_index.h"
#include "update/resource_cache.h"
#include "update/signed_release.h"

namespace torvane {
namespace {

using namespace DirectHotUpdateManager;
using ::testing::HasSubstr;

// At 32 characters this also serves as a SHA-256 of the wrong length.
const std::string Md5(32, 'a');
// Upper case shows where letter case matters: a release and a pack index accept it, a game's
// version does not.
const std::string Sha(64, 'B');

// A document with the value at a JSON pointer replaced, and the refusal that this earns.
struct Change {
    // An empty pointer names the whole document, and an array index one past the end appends an
    // element.
    std::string pointer;
    Json value;
    std::string refusal;

    // The document comes in by value, so the caller's sound copy can be used again for the next
    // change.
    Json AppliedTo(Json document) const {
        document[Json::json_pointer(pointer)] = value;
        return document;
    }
};

// Signs every payload with a key that the configuration lists, so that a refusal comes from the
// content and not from the signature.
class ReleaseRules : public EngineTest {
protected:
    // The lowest sequence accepted with the configuration as it stands: First passes and First - 1
    // is refused.
    static constexpr int64_t First = sandbox::FirstSequence;
    // Where Remember keeps the floor for this platform and profile. The tests write damaged values
    // here, which would go unread if the key differed from the one in use.
    static constexpr const char* FloorKey = "torvane.ploxa6.resource.floor.Android.electronic-v1";

    ReleaseRules() : EngineTest(RuntimePlatform::Android) { config.resourceSigningKeys = {TrustedKey(key)}; }

    // Builds a release that passes every rule unless the arguments break one. With the default
    // files, /files/0 is "a" and /files/1 is "files.txt", which is what the pointers in the tests
    // rely on.
    static Json Payload(int64_t sequence = First, const FileTree& files = {{"a", "A"}, {"files.txt", ""}}) {
        Json payload{{"kind", "ploxa6-resource-release"},
                     {"environment", "torvane-production"},
                     {"platform", "Android"},
                     {"manifestSha256", Sha},
                     {"profile", "electronic-v1"},
                     {"schemaVersion", 1},
                     {"sequence", sequence}};
        for (const auto& [path, content] : files) {
            payload["files"].push_back(
                {{"path", path}, {"sha256", ToUpper(Sha256Hex(AsBytes(content)))}, {"length", content.size()}});
        }
        return payload;
    }
    // Signs the text as it is given, even when a change has made it invalid. The result also
    // depends on the configured floor and on the floor kept in the preferences.
    SignedResourceRelease Verify(const Json& payload) const {
        return SignedResourceRelease::Verify(key.Sign(ToJsonText(payload)), "Android", config);
    }

    const sandbox::SigningKey key = sandbox::KeyStore(TestKeysFolder()).Signing("sandbox-resources");
    ProductionNetworkConfig::Config config;
};

TEST_F(ReleaseRules, ASignatureDoesNotExcuseABadRelease) {
    const std::string identity = "Invalid signed resource release or version";
    const std::string entry = "Invalid or duplicate signed resource entry";
    // Each row spoils one thing in a sound payload. The sequence is tried on both sides of its
    // range: one below First, and 1 << 53, the first integer that a double cannot tell from its
    // successor.
    std::vector<Change> changes = {{"", nullptr, identity},
                                   {"/kind", "other", identity},
                                   {"/environment", "test", identity},
                                   {"/platform", "iOS", identity},
                                   {"/profile", "", identity},
                                   {"/schemaVersion", 2, identity},
                                   {"/sequence", First - 1, identity},
                                   {"/sequence", int64_t{1} << 53, identity},
                                   {"/manifestSha256", Md5, identity},
                                   {"/files", Json::array(), identity},
                                   {"/files/0", nullptr, entry},
                                   {"/files/0/sha256", Md5, entry},
                                   {"/files/0/length", -1, entry},
                                   {"/files/1/path", "Files.txt", "Signed release has no Lua index"}};
    // The string with a NUL needs its explicit length; as a plain literal it would end at "a",
    // which is a valid path. The 238-byte names show that the limit holds for a folder in the
    // middle of a path as well as for a bare name, and the reserved names are refused in other
    // letter case too. FILES.TXT clashes with the files.txt that the payload already has.
    for (const std::string& path : std::initializer_list<std::string>{
             "", "/etc/x", "../x", "a/./b", "a//b", "a/", "a\\b", "c:x", "a\nb", std::string("a\0b", 3),
             std::string(513, 'x'), "FILES.TXT", "a.HotDownload", "Release.signed.json", "HOT_update_manifest.txt",
             "torvane-production-resources.complete", "torvane_production_login_data_cache.json",
             // No room for the suffix of a partial copy in a phone's 255 bytes.
             std::string(238, 'x'), "a/" + std::string(238, 'y') + "/b"}) {
        changes.push_back({"/files/0/path", path, entry});
    }
    for (const Change& change : changes) {
        EXPECT_RAISES(Verify(change.AppliedTo(Payload())), InvalidDataException, change.refusal)
            << change.pointer << change.value;
    }
    // No 64-bit integer holds 1e300, so this ends in a FormatException and not in the refusal used
    // for a sequence out of range.
    EXPECT_THROW(Verify(Change{"/sequence", 1e300}.AppliedTo(Payload())), FormatException);

    // One byte less than the refused 238, which fixes the limit from both sides.
    EXPECT_NO_THROW(Verify(Change{"/files/0/path", std::string(237, 'x')}.AppliedTo(Payload())));
    const auto release = Verify(Payload());
    EXPECT_TRUE(release.MatchesBytes("a", AsBytes("A")));
    EXPECT_FALSE(release.MatchesBytes("a", AsBytes("B")));
    // Lookup is by exact path, although two paths that differ only in case cannot share a release.
    EXPECT_FALSE(release.MatchesBytes("A", AsBytes("A")));
}

// A phone's storage that ignores case decomposes names and folds them fully, so each pair is one file there.
TEST_F(ReleaseRules, NamesThatAPhonesStorageTakesForOneAreRefused) {
    // In order: an accent composed and decomposed, sharp s against SS, the two small sigmas, plain
    // letter case in folder and file, the angstrom sign against the letter, and the fi ligature.
    // Lowering ASCII letters alone would catch just the fourth pair.
    const std::pair<const char*, const char*> pairs[] = {
        {"\u00e9.txt", "e\u0301.txt"}, {"stra\u00dfe.txt", "STRASSE.txt"},
        {"\u03c3.txt", "\u03c2.txt"},  {"Img/A.png", "img/a.png"},
        {"\u212b", "\u00c5"},          {"\ufb01le", "FILE"}};
    for (const auto& [first, second] : pairs) {
        EXPECT_RAISES(Verify(Payload(First, {{first, "1"}, {second, "2"}, {"files.txt", ""}})), InvalidDataException,
                      "Invalid or duplicate signed resource entry")
            << first;
        // The first name passes on its own, so the refusal above is due to the pair and not to an
        // unusual character.
        EXPECT_NO_THROW(Verify(Payload(First, {{first, "1"}, {"files.txt", ""}}))) << first;
    }
    // U+017F, the long s, folds to a plain s, so the first two are version.txt and
    // hot_update_manifest.txt in disguise.
    for (const char* reserved :
         {"ver\u017fion.txt", "hot_update_manife\u017ft.txt", "regist.txt", "Regist.TXT", "Release.Signed.JSON"}) {
        EXPECT_RAISES(Verify(Payload(First, {{reserved, "1"}, {"files.txt", ""}})), InvalidDataException,
                      "Invalid or duplicate signed resource entry")
            << reserved;
    }
    // The name is reserved only at the root; inside a folder it is an ordinary file.
    EXPECT_NO_THROW(Verify(Payload(First, {{"ui/regist.txt", "1"}, {"files.txt", ""}})));
}

TEST_F(ReleaseRules, TheConfigurationSetsAFloorForItsOwnPlatform) {
    // The iOS floor is set higher than the Android one. If it were applied here, First + 5 would
    // be refused below.
    config.iosElectronicResourceMinimum = First + 9;
    config.androidElectronicResourceMinimum = First + 5;
    EXPECT_RAISES(Verify(Payload(First + 4)), InvalidDataException, "release or version");
    EXPECT_EQ(Verify(Payload(First + 5)).Sequence(), First + 5);
    // A negative floor is an error in itself and does not count as no floor: the same sequence
    // passed one line earlier.
    config.androidElectronicResourceMinimum = -1;
    EXPECT_RAISES(Verify(Payload(First + 5)), InvalidDataException, "Invalid electronic resource floor");
}

TEST_F(ReleaseRules, TheRememberedFloorOnlyRisesAndFailsClosed) {
    const std::string rollback = "Resource rollback or conflicting signed sequence";
    // Verified before the newer release is remembered, because afterwards Verify would refuse it
    // already. This way the refusal comes from Remember's own comparison.
    const auto older = Verify(Payload(First + 11));
    Verify(Payload(First + 12)).Remember();
    EXPECT_RAISES(older.Remember(), InvalidDataException, rollback);
    // The floor is the sequence, a colon and the SHA-256 of the signed payload text. Reading the
    // file shows that Remember has already written it to storage.
    EXPECT_THAT(Files::ReadText(settings.persistentDataPath + "/preferences.json"),
                HasSubstr(fmt::format("{}:{}", First + 12, Sha256Hex(AsBytes(ToJsonText(Payload(First + 12)))))));

    EXPECT_RAISES(Verify(Payload(First + 11)), InvalidDataException, rollback);
    // The same sequence with other content is a conflict, which the sequence alone could not
    // reveal; the stored digest does. The identical release passes again on the next line, so a
    // restart on the current release works.
    EXPECT_RAISES(Verify(Payload(First + 12, {{"files.txt", "a rival"}})), InvalidDataException, rollback);
    EXPECT_NO_THROW(Verify(Payload(First + 12)));
    EXPECT_NO_THROW(Verify(Payload(First + 13)));

    // A missing digest, a plus sign, a zero sequence, no sequence and a short digest. First + 13
    // passed just above, so what refuses it here is the stored text: an unreadable floor blocks
    // releases and is not taken for an absent one.
    for (const std::string& damaged : {std::string("12"), "+12:" + Sha, "0:" + Sha, ":" + Sha, "12:" + Md5}) {
        Preferences::SetString(FloorKey, damaged);
        EXPECT_RAISES(Verify(Payload(First + 13)), InvalidDataException, rollback) << damaged;
    }
}

// All four are empty, so ManifestOf gives each a length of 0, in agreement with the signed
// lengths.
const FileTree Required = {
    {"StreamingAssets", ""}, {"assetbundle_build_target.txt", ""}, {"lua/Logic/Game.lua", ""}, {"files.txt", ""}};

std::string ManifestOf(const FileTree& files) {
    std::string text = "Version| 1.2.3 \r\n\r\n";
    for (const auto& [path, content] : files) text += fmt::format(" {}|{}|{}\r\n", path, Md5, content.size());
    return text;
}

TEST_F(ReleaseRules, AManifestMustBeWellFormedAndExactlyTheSignedOne) {
    const std::string sound = ManifestOf(Required);
    // Signs the digest of one text and binds another. Passing the same text twice leaves only the
    // format and the file list to fail; passing two texts tests the binding itself.
    const auto bind = [&](const std::string& signedText, const std::string& text, const FileTree& files = Required) {
        return BindManifest(
            Verify(Change{"/manifestSha256", Sha256Hex(AsBytes(signedText))}.AppliedTo(Payload(First, files))), text);
    };
    EXPECT_EQ(bind(sound, sound).version, "1.2.3");

    const std::string line7 = "invalid update.txt entry at line 7";
    const std::pair<std::string, std::string> malformed[] = {
        {"Version|1.0.0\n", "invalid update.txt header"},
        {std::string(ByteOrderMark) + sound, "invalid update.txt header"},
        {sound + "a|" + Md5.substr(1) + "|1", line7},
        {sound + "a|" + Md5 + "|-1", line7},
        {sound + "a|" + Md5 + "|1|", line7},
        {sound + "../a|" + Md5 + "|1", line7},
        {sound + "FILES.txt|" + Md5 + "|0", line7},
        {ReplaceAll(sound, "Game", "Other"), "must contain the root AssetBundle manifest"}};
    for (const auto& [text, refusal] : malformed) EXPECT_RAISES(bind(text, text), IOException, refusal) << text;

    FileTree longer = Required, more = Required;
    // One signed list gives files.txt one byte where the manifest says 0; the other has a path
    // that the manifest lacks.
    longer["files.txt"] = more["extra"] = "x";
    // The added line is blank and would change nothing once parsed, yet it is refused, because the
    // digest covers the text byte for byte.
    EXPECT_RAISES(bind(sound, sound + "\n"), InvalidDataException, "differs from signed release");
    EXPECT_RAISES(bind(sound, sound, more), InvalidDataException, "differs from signed release");
    EXPECT_RAISES(bind(sound, sound, longer), InvalidDataException, "has a different length");
}

TEST_F(ReleaseRules, ACatalogMustBeSignedAndKeepItsGamesApart) {
    // The manifest's side of the check: two bundles that games may claim and one file that stays
    // in the base release.
    const std::vector<ResourceFile> files = {{"a.assetbundle"}, {"b.assetbundle"}, {"base.txt"}};
    const auto game = [](const std::string& id) {
        return Json{
            {"id", id}, {"version", ToLower(Sha)}, {"files", {id + ".assetbundle"}}, {"dependencies", {"base.txt"}}};
    };
    const Json sound{
        {"schemaVersion", 1}, {"profile", "electronic-v1"}, {"platform", "Android"}, {"games", {game("a"), game("b")}}};
    // The release signs one catalog and Parse gets another, so two different arguments test the
    // binding and two equal ones test the catalog's own rules.
    const auto parse = [&](const Json& signedCatalog, const Json& catalog) {
        const auto release =
            Verify(Payload(First, {{"files.txt", ""}, {"electronic-games.json", ToJsonText(signedCatalog)}}));
        return ElectronicResourceCatalog::Parse(AsBytes(ToJsonText(catalog)), "Android", release, files);
    };
    EXPECT_TRUE(parse(sound, sound).IsOptional("b.assetbundle"));
    EXPECT_RAISES(parse(sound, Change{"/games/1/id", "c"}.AppliedTo(sound)), InvalidDataException, "not bound");

    const std::string badGame = "Invalid or duplicate electronic game",
                      badBundle = "Invalid, shared or duplicate optional bundle",
                      badDependency = "must belong to the base release";
    // The rows for /files/0 give game b a bundle that a already owns, one that the manifest lacks,
    // and a base file that is no bundle. The last two rows make a depend on b's optional bundle
    // and, by appending at index 1, list base.txt twice.
    const Change changes[] = {{"/platform", "iOS", "Invalid electronic catalog identity"},
                              {"/games", Json::array(), "Invalid electronic catalog identity"},
                              {"/games/1/id", "a", badGame},
                              {"/games/1/id", "1b", badGame},
                              {"/games/1/id", "b\n", badGame},
                              {"/games/1/id", std::string(49, 'b'), badGame},
                              {"/games/1/version", Sha, badGame},
                              {"/games/1/dependencies", nullptr, badGame},
                              {"/games/1/files/0", "a.assetbundle", badBundle},
                              {"/games/1/files/0", "c.assetbundle", badBundle},
                              {"/games/1/files/0", "base.txt", badBundle},
                              {"/games/0/dependencies/0", "b.assetbundle", badDependency},
                              {"/games/0/dependencies/1", "base.txt", badDependency}};
    for (const Change& change : changes) {
        // The changed catalog is also the signed one; otherwise every row would end at "not bound"
        // before its rule was reached.
        const Json changed = change.AppliedTo(sound);
        EXPECT_RAISES(parse(changed, changed), InvalidDataException, change.refusal) << change.pointer << change.value;
    }
    // Refused are a version with too few parts, one with a padded zero, one with a part of six
    // digits, one with a trailing newline and one that would climb in the path.
    for (const char* version : {"1.0", "1.00.0", "1.0.100000", "1.0.0\n", "1.0.0/../x"}) {
        EXPECT_THROW(ElectronicResourceCatalog::ImmutableRoot("https://a/electronic/current/", version),
                     InvalidDataException)
            << version;
    }
}

TEST_F(ReleaseRules, AReceiptBindsOneManifestToOneTarget) {
    namespace Cache = ProductionResourceCache;
    folder.Write("hot_update_manifest.txt", "one");
    Cache::Commit(folder.Path(), "iOS", "one");
    EXPECT_EQ(Files::ReadText(folder / Cache::ReceiptName),
              "torvane-production\niOS\n" + ToBase64(Sha256(AsBytes("one"))));
    // Commit compares the text it is given with the manifest on disk. The refusal leaves the
    // earlier receipt as it was, so the iOS commit still holds on the next line.
    EXPECT_RAISES(Cache::Commit(folder.Path(), "iOS", "two"), IOException, "changed before commit");
    EXPECT_TRUE(Cache::IsCommitted(folder.Path(), "iOS"));
    EXPECT_FALSE(Cache::IsCommitted(folder.Path(), "Android"));
    // Replacing the manifest is enough to void the receipt, since its digest is checked against
    // the file each time.
    folder.Write("hot_update_manifest.txt", "two");
    EXPECT_FALSE(Cache::IsCommitted(folder.Path(), "iOS"));
}

TEST_F(ReleaseRules, AnOverlongReceiptOrManifestIsNeverCommitted) {
    namespace Cache = ProductionResourceCache;
    folder.Write("hot_update_manifest.txt", "one");
    // The receipt is 64 bytes and the target's name.
    for (const auto& [length, committed] : {std::pair(192, true), std::pair(193, false)}) {
        const std::string target(length, 't');
        // Commit writes the overlong receipt without an error; it is IsCommitted that does not
        // accept it.
        Cache::Commit(folder.Path(), target, "one");
        ASSERT_EQ(Files::Length(folder / Cache::ReceiptName), length + 64u);
        EXPECT_EQ(Cache::IsCommitted(folder.Path(), target), committed) << length;
    }
    constexpr size_t Largest = SignedResourceRelease::MaxManifestBytes;
    for (const auto& [length, committed] : {std::pair(Largest, true), std::pair(Largest + 1, false)}) {
        const std::string manifest(length, 'm');
        folder.Write("hot_update_manifest.txt", manifest);
        // Written by hand with the right digest at both lengths, so only the manifest's size can
        // decide the result.
        folder.Write(Cache::ReceiptName, "torvane-production\niOS\n" + ToBase64(Sha256(AsBytes(manifest))));
        EXPECT_EQ(Cache::IsCommitted(folder.Path(), "iOS"), committed) << length;
    }
}

TEST(PackIndex, MustCoverItsScopeOnceAndNameOnlySafePacks) {
    // A length of 65536 is still within the scope of small-file packs and 65537 is not, so the
    // index has to cover a to d and must leave out "big".
    const Manifest manifest{.hash = Md5,
                            .files = {{"a", "", 1}, {"b", "", 1}, {"c", "", 1}, {"d", "", 65536}, {"big", "", 65537}}};
    const std::vector<ResourceFile> missing = {manifest.files[1], manifest.files[3]};
    std::string sound = "Version|1\r\nmanifestmd5|" + ToUpper(Md5) + "\n\n";
    for (const char name : {'d', 'c', 'b', 'a'})
        sound += fmt::format("Pack|small-files-{0}.zip|{1}|9\nFile|small-files-{0}.zip|{0}\n", name, Sha);

    std::string error;
    const auto packs = TryParseSmallFilePackIndex(sound, manifest, missing, error);
    ASSERT_TRUE(packs) << error;
    // Only the packs that hold a missing file come back, here those of b and d. The one for b is
    // first although the index lists d before it.
    ASSERT_EQ(packs->size(), 2u);
    EXPECT_EQ(packs->front().FileName, "small-files-b.zip");
    EXPECT_EQ(packs->front().Sha256, ToLower(Sha));

    // The default length matches the entries in `sound`. One row below removes such an entry by
    // its text, and would replace nothing if the two differed.
    const auto pack = [](const std::string& name, int length = 9) {
        return fmt::format("Pack|{}|{}|{}\n", name, Sha, length);
    };
    // "AAAA" occurs only in the manifest digest, so the first row makes the index stale. The
    // string with a NUL again needs its length, 17. In the second coverage row pack a is gone and
    // its file has moved to pack b: every file is still covered, but three packs are not the
    // expected number.
    const std::pair<std::string, std::string> refused[] = {
        {ReplaceAll(sound, "AAAA", "BBBB"), "invalid or stale small-files-packs.txt header"},
        {sound + pack("small-files-/../../x.zip"), "invalid pack entry at line 12"},
        {sound + pack(std::string("small-files-\0.zip", 17)), "invalid pack entry at line 12"},
        {sound + pack("small-files-A.zip"), "invalid pack entry at line 12"},
        {sound + pack("small-files-e.zip", 0), "invalid pack entry at line 12"},
        {sound + "File|small-files-a.zip|big", "invalid packed file entry at line 12"},
        {sound + "File|small-files-a.zip|B", "invalid packed file entry at line 12"},
        {sound + "file|small-files-a.zip|b", "invalid pack index line 12"},
        {ReplaceAll(sound, "File|small-files-a.zip|a", ""), "pack count or manifest coverage mismatch"},
        {ReplaceAll(sound, pack("small-files-a.zip") + "File|small-files-a", "File|small-files-b"),
         "pack count or manifest coverage mismatch"},
        {sound + pack("small-files-e.zip"), "empty small-file pack: small-files-e.zip"}};
    for (const auto& [text, refusal] : refused) {
        // A refusal is returned with its reason in `error`, not thrown.
        EXPECT_FALSE(TryParseSmallFilePackIndex(text, manifest, missing, error));
        EXPECT_EQ(error, refusal);
    }
}

TEST(PackIndex, PacksAreTriedOnlyPastTheirThresholds) {
    const auto files = [](size_t count, uint64_t length) { return std::vector(count, ResourceFile{.Length = length}); };
    // 64 files of 16384 bytes are exactly 1 MiB. One byte less in each fails, and so do 63 files,
    // although at 65536 bytes they hold far more.
    EXPECT_TRUE(ShouldTrySmallFilePack(files(64, 16384)));
    EXPECT_FALSE(ShouldTrySmallFilePack(files(63, 65536)));
    EXPECT_FALSE(ShouldTrySmallFilePack(files(64, 16383)));
    // 75 of 100 files is enough and 74 is not. 31 of 31 is refused despite being the whole list,
    // so a share alone does not decide.
    EXPECT_TRUE(ShouldTryResourcePacks(files(75, 1 << 20), files(100, 1 << 20)));
    EXPECT_FALSE(ShouldTryResourcePacks(files(74, 1 << 20), files(100, 1 << 20)));
    EXPECT_FALSE(ShouldTryResourcePacks(files(31, 1 << 20), files(31, 1 << 20)));
}

TEST(DownloadProgress, NeverGoesBackAndEndsOnlyWithTheLastFile) {
    const LogCapture log;
    // The second file is empty, so the bytes can reach their total while a file is still open.
    const std::vector<ResourceFile> files = {{"a", "", 4 << 20}, {"b", "", 0}};
    DownloadProgress progress(files);
    // The pack is 2 MiB on the wire for 4 MiB of files, so each received byte counts double: 1 MiB
    // received shows as 2.0MB, or 50%.
    const auto pack = progress.BeginRequest({.PhysicalLength = 2 << 20, .LogicalLength = 4 << 20});
    EXPECT_EQ(progress.UpdateDownloadProgress(0, 1).title, "更新 0.0%  0.0/4.0MB  0/2  0KB/s");
    pack->ReceivedBytes = 1 << 20;
    EXPECT_EQ(progress.UpdateDownloadProgress(1, 1).title, "更新 50.0%  2.0/4.0MB  0/2  1.0MB/s");
    progress.EndRequest(pack);
    // The request ended without completing a file, yet its 2.0MB stay on display. A second without
    // new bytes lowers the speed by a quarter, from 1.0MB/s to 768KB/s, and not straight to zero.
    EXPECT_EQ(progress.UpdateDownloadProgress(2, 0).title, "更新 50.0%  2.0/4.0MB  0/2  768KB/s");
    progress.CompleteFile(files[0]);
    // All 4 MiB are there but the empty file is not done, so the display is held below 100%.
    EXPECT_THAT(progress.UpdateDownloadProgress(2, 1).title, HasSubstr("99.9%"));
    progress.CompleteFile(files[1]);
    EXPECT_EQ(progress.UpdateDownloadProgress(2, 0).progress, 1);
    // Five updates leave four log lines.
    EXPECT_EQ(log.Count("[HotUpdateProgress]"), 4);
}

}  // namespace
}  // namespace torvane

// What a start makes of the server's release and the mirror's, over real TLS.
#include <sys/inotify.h>
#include <unistd.h>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "core/util.h"
#include "support/release/update_test.h"
#include "support/small_disk.h"
#include "ui/loading.h"
#include "ui/tips.h"
#include "update/failure.h"
#include "update/hot_update.h"
#include "update/signed_release.h"

namespace torvane {
namespace {

using namespace DirectHotUpdateManager;
using sandbox::Fault;
using sandbox::Response;
using ::testing::Each;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

using Start = PhoneUpdateTest;
// The TEST_P cases run once for each phone that BothPhones() gives, and branch on `target` where
// the two differ. The TEST_F cases run once, on the settings the fixture gives them.
INSTANTIATE_TEST_SUITE_P(On, Start, BothPhones(), PhoneName);

TEST_P(Start, TheFirstFetchesAllButOptionalGamesAndTheSecondNothing) {
    Publish(1);
    EXPECT_EQ(Launch(), "release 1");
    ExpectMirrorHolds(1);
    // The stored digest covers the exact bytes of the published update.txt, so a copy written anew
    // with other spacing would not match it.
    EXPECT_EQ(Files::ReadText(mirror + "hot_update_manifest.md5"),
              Md5HexOfFile(publisher.CurrentFolder() + "/update.txt"));
    EXPECT_EQ(Loading::Current().title, "资源更新完成");
    EXPECT_EQ(Loading::Current().version, "V 1.0.1");
    EXPECT_THAT(Util::Values().DownloadGameResourceUrl, ::testing::EndsWith("/electronic/current/"));
    EXPECT_TRUE(HasUsableLocalResourcesForCurrentPlatform());
    // A completed start leaves no verified scripts to take, so asking for them afterwards has to
    // throw rather than hand out something unchecked.
    EXPECT_THROW(TakeVerifiedLua(), InvalidOperationException);

    Restart();
    EXPECT_FALSE(HasUsableLocalResourcesForCurrentPlatform()) << "nothing is trusted before a configuration is";
    // Being unable to judge the mirror yet is not the same as refusing it, so no rejection may be
    // logged here.
    EXPECT_FALSE(log.Has("Signed resource cache rejected"));

    EXPECT_EQ(Launch(), "release 1");
    EXPECT_THAT(Fetched(), IsEmpty());
    // Two starts have completed by now. A count of one shows that it began anew and that the
    // second start completed once.
    EXPECT_EQ(completions, 1);
}

TEST_P(Start, AnUpdateFetchesWhatChangedAndRemovesWhatIsGone) {
    Publish(1, {{"old/deep/a.txt", "a"}, {"ui/old.txt", "b"}, {"becomes-folder", "c"}, {"becomes-file/d", "d"}});
    ASSERT_EQ(Launch(), "release 1");
    // The contents "c" and "d" stay the same while their paths swap between file and folder. Both
    // are fetched all the same, so an unchanged content under a new path does not count as
    // present.
    Publish(2, {{"becomes-folder/c", "c"}, {"becomes-file", "d"}});
    EXPECT_EQ(Launch(), "release 2");
    EXPECT_THAT(Fetched(), UnorderedElementsAre("lua/Main.lua", "files.txt", "becomes-folder/c", "becomes-file"));
    ExpectMirrorHolds(2);
    // Only old/deep/a.txt kept this folder alive. Removing the file has to take both emptied
    // parents with it.
    EXPECT_FALSE(Files::FolderExists(mirror + "old"));
}

// The update to release 2 never committed, so release 1's manifest does not name what it placed.
TEST_P(Start, WhatAnUnfinishedUpdatePlacedNeitherBlocksNorOutlivesTheNextCommit) {
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    Publish(2, {{"x/y", "y"}, {"z", "z"}, {"large.bin", Noise(300'000, 7)}});
    // The transfer ends after 50,000 of the 300,000 bytes, which leaves a partial copy on the
    // phone and stops the update before its commit.
    web.Inject("large.bin", Fault::Cut(50'000));
    EXPECT_EQ(Launch(), Messages::FileUnavailable);
    EXPECT_EQ(log.TakeErrors("Hot update failed: large.bin"), 1);
    // Checks that both kinds of leftover are really there, a placed file and a partial one.
    // Without them the rest of the test would pass without testing anything.
    ASSERT_TRUE(Files::Exists(mirror + "x/y") && Files::Exists(mirror + "large.bin.hotdownload"));
    web.ClearFaults();

    // Release 3 needs a file where the folder x was left and a folder where the file z was left.
    // It does not name large.bin, so the partial copy has to go as well.
    Publish(3, {{"x", "x"}, {"z/w", "w"}});
    EXPECT_EQ(Launch(), "release 3");
    ExpectMirrorHolds(3);
    EXPECT_EQ(Launch(), "release 3");
    EXPECT_THAT(Fetched(), IsEmpty());
}

TEST_P(Start, FilesOfAnOlderInstallationAreReusedOnlyWhenTheyMatch) {
    Publish(1, {{"kept.txt", "sound"}, {"stale.txt", "sound"}});
    const std::string older = target == "iOS" ? "data/ploxa6/ios/" : "data/";
    folder.Write(older + "kept.txt", "sound");
    // "stale" is as long as "sound", five bytes, so a comparison of lengths could not tell them
    // apart. Only the content shows that this file must be fetched.
    folder.Write(older + "stale.txt", "stale");
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_EQ(Fetched().count("kept.txt"), 0u);
    ExpectMirrorHolds(1);
}

// The copy from an older installation fills the disk part way. The update fails, and takes the half copy with it.
TEST_F(UpdateTest, AReuseThatFailsPartWayLeavesNoCopyBehind) {
    // The disk holds 1,048,576 bytes. The older file of 600,000 fits, but a second copy of it
    // would need 1,200,000 in all, so the copying runs out of space part way. The disk has to be
    // mounted before anything is written to the data folder.
    const SmallDisk disk(folder / "data", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    log.AllowErrors("No space left on device");
    const std::string large = Noise(600'000, 9);
    Publish(1, {{"large.bin", large}});
    folder.Write("data/large.bin", large);
    EXPECT_EQ(Launch(), Messages::CannotSave);
    EXPECT_THAT(Files::List(mirror, true), Each(Not(EndsWith(".reuse.hotdownload"))));
}

TEST_P(Start, OfflineItRunsTheCommittedReleaseAndNothingElse) {
    log.AllowErrors("Hot update manifest request failed");
    Publish(1);
    // With nothing committed yet, a start that cannot read the current release has no fallback and
    // ends in a dialog.
    web.Inject("/current/", Fault::Cut());
    EXPECT_EQ(Launch(), Messages::NothingToStartFrom);
    web.ClearFaults();
    EXPECT_EQ(Retry(), "release 1");

    web.Stop();
    EXPECT_EQ(Launch(), "release 1");
    ExpectMirrorHolds(1);

    // The forged script has the same 12 bytes in length as "-- release 1", so the digest alone
    // gives it away. Offline there is nothing to repair it from.
    Files::Replace(mirror + "lua/Main.lua", "-- release 9");
    EXPECT_EQ(Launch(), Messages::Incomplete);
    EXPECT_EQ(log.TakeErrors("Production resource verification failed: lua/Main.lua"), 1);
    // The answer changes between the two attempts: the first finds the damage, and after that the
    // mirror no longer counts as something to start from.
    EXPECT_EQ(Retry(), Messages::NothingToStartFrom);
}

TEST_P(Start, ADamagedMirrorIsRepaired) {
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    Files::Replace(mirror + "lua/Main.lua", "-- release 9");
    // An empty file has no bytes that could differ, so a repair has to notice that the file itself
    // is gone.
    Files::Delete(mirror + "empty.txt");
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_TRUE(log.Has("preparing verified repair"));
    EXPECT_THAT(Fetched(), UnorderedElementsAre("lua/Main.lua", "empty.txt"));
    ExpectMirrorHolds(1);
}

TEST_P(Start, AWithdrawnReleaseGivesWayToANewerOneOnly) {
    log.AllowErrors("Signed resource missing, HTTP 404");
    Publish(1);
    // The server still names release 1 as current, but its files now answer 404. The start looks
    // for a newer release, finds none and says so.
    publisher.Withdraw("1.0.1");
    EXPECT_EQ(Launch(), Messages::ReleaseWithdrawn);
    EXPECT_EQ(log.TakeErrors("Missing resource without a newer signed release"), 1);

    // This one goes in the middle of its download, and its successor is taken without a dialog.
    Publish(2);
    // Holds the download open at this file, so that the withdrawal falls in the middle of the
    // update and not before or after it.
    web.Inject("1.0.2/lua/Main.lua", Fault::Hang());
    BeginLaunch();
    ASSERT_TRUE(StepUntil([&] { return Fetched().contains("lua/Main.lua"); }));
    // Release 3 has to be out before release 2 is withdrawn. Otherwise the search for a successor
    // could find none and end in the dialog above.
    Publish(3);
    publisher.Withdraw("1.0.2");
    web.ClearFaults();
    EXPECT_EQ(Outcome(), "release 3");
    ExpectMirrorHolds(3);
}

TEST_F(UpdateTest, ARecoveryDoesNotRecoverAgainOrFallBack) {
    log.AllowErrors("Signed resource missing, HTTP 410");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    int published = 2;
    // Publishes a release whose catalog answers 410, waits until the start has met that answer,
    // runs `meanwhile` and gives the outcome. TakeErrors also removes what it counts, so the wait
    // uses up the first 410.
    const auto withdrawNext = [&](const std::function<void()>& meanwhile) {
        Publish(published);
        web.Inject("electronic-games.json", Fault::Status(410));
        BeginLaunch();
        EXPECT_TRUE(StepUntil([&] { return log.TakeErrors("HTTP 410") > 0; }));
        meanwhile();
        return Outcome();
    };
    // The fault matches the catalog of any release, so release 3, published meanwhile, fails with
    // 410 as well. The start must then give up instead of searching a second time.
    EXPECT_EQ(withdrawNext([&] { Publish(++published); }), Messages::ReleaseWithdrawn);
    // One request opened the start and one belongs to the recovery. A second recovery would make a
    // third.
    EXPECT_EQ(web.Requests("release.signed.json").size(), 2u);
    log.TakeErrors("HTTP 410");
    // Release 1 was committed, and a start that finds no server would run it. A recovery that
    // loses the server must not fall back to it and ends in a dialog.
    EXPECT_EQ(withdrawNext([&] { web.Stop(); }), Messages::CannotCheckForNewer);
    EXPECT_EQ(log.TakeErrors("Signed resource release unavailable"), 2);
    EXPECT_TRUE(log.Has("release.signed.json could not be fetched: Couldn't connect to server (HTTP 0)"));
}

TEST_P(Start, NoForgedRolledBackOrMixedReleaseDisplacesTheCommittedOne) {
    const auto current = [](const sandbox::ReleasePublisher& of, const char* name) {
        return Files::ReadText(of.CurrentFolder() + name);
    };
    const auto envelope = [&] { return current(publisher, "/release.signed.json"); };
    Publish(1);
    // Keeps the genuine envelope of release 1, to be served again once the phone has verified a
    // later one.
    const std::string replayed = envelope();
    // This release is properly signed and carries the same number as the release 2 published next,
    // but its content differs. Its signature therefore cannot be the reason to refuse it.
    Publish(2, {{"rival", ""}});
    const std::string rival = envelope();
    Publish(2);
    const std::string olderManifest = current(publisher, "/update.txt");
    ASSERT_EQ(Launch(), "release 2");

    Publish(3);
    const std::string payload(AsText(FromBase64(TextMember(ParseJson(envelope()), "payload"))));
    // Changes one member of the payload and signs the result with the genuine resource key, so the
    // signature holds and the changed member alone can lead to the refusal.
    const auto resigned = [&](const char* member, Json value) {
        Json changed = ParseJson(payload);
        changed[member] = std::move(value);
        return servers.ResourceKey().Sign(ToJsonText(changed));
    };
    const auto answer = [](std::string body) { return Fault::Answer(Response::Text(std::move(body))); };
    const std::string rejected = "Signed resource release rejected";
    // The expected error shows how far a row gets. An envelope that arrives but fails a check is
    // "rejected", while an endless body or a redirect counts as "unavailable". One row pairs the
    // resource key's id with the other key's private part, so that matching the id alone is not
    // enough. The marker reports a mismatch both when altered and when too long, and a failed
    // request only for the 503.
    const std::tuple<std::string, Fault, std::string> attacks[] = {
        {"release.signed.json", answer(payload), rejected},
        {"release.signed.json", answer(std::string(100'000, '[')), rejected},
        {"release.signed.json", answer(servers.ConfigKey().Sign(payload)), rejected},
        {"release.signed.json",
         answer(sandbox::SigningKey{servers.ResourceKey().id, servers.ConfigKey().keyPem}.Sign(payload)), rejected},
        {"release.signed.json", answer(resigned("platform", target == "iOS" ? "Android" : "iOS")), rejected},
        {"release.signed.json", answer(replayed), rejected},
        {"release.signed.json", answer(rival), rejected},
        {"release.signed.json", Fault::Pad(uint64_t{1} << 40), "Signed resource release unavailable"},
        {"release.signed.json", Fault::Redirect("/resources/elsewhere"), "Signed resource release unavailable"},
        {"update.txt", answer(olderManifest), "Resource manifest rejected"},
        {"update.txt", Fault::Pad(uint64_t{1} << 40), "Resource manifest unavailable"},
        {"assetbundle_build_target.txt", Fault::Tamper(), "marker does not match update.txt"},
        {"assetbundle_build_target.txt", Fault::Pad(uint64_t{1} << 40), "marker does not match update.txt"},
        {"assetbundle_build_target.txt", Fault::Status(503), "marker request failed"}};
    for (const auto& [path, fault, error] : attacks) {
        // Bodies run up to 100,000 characters, so the trace keeps the first 60.
        SCOPED_TRACE(path + ": " + fault.response.body.substr(0, 60));
        web.Inject(path, fault);
        EXPECT_EQ(Launch(), "release 2");
        // Taking the error also removes it, so the next row counts only its own.
        EXPECT_EQ(log.TakeErrors(error), 1);
        EXPECT_THAT(Fetched(), IsEmpty());
        web.ClearFaults();
    }
    // Here the marker agrees with the signed manifest, and what it says is wrong. The checks in
    // the rows above would let it through, so its text has to be compared with the phone's target.
    Publish(4, {{"assetbundle_build_target.txt", "Windows\n"}});
    EXPECT_EQ(Launch(), "release 2");
    EXPECT_EQ(log.TakeErrors("AssetBundle target mismatch. Expected " + target + ", found Windows"), 1);

    // Release 4 is still current with its wrong marker, yet the catalog is what gets reported.
    // Unlike the rows above, this ends in a dialog although release 2 is committed, and the mirror
    // stays as it was.
    web.Inject("electronic-games.json", Fault::Tamper(20));
    EXPECT_EQ(Launch(), Messages::CatalogUnavailable);
    EXPECT_EQ(log.TakeErrors("not bound to the signed release"), 1);
    ExpectMirrorHolds(2);
}

TEST_P(Start, AHalfUpdatedMirrorNeverRunsAndATamperedFileNeverEntersIt) {
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    // A second changed script can be placed while lua/Main.lua keeps failing, which leaves a
    // mirror between two releases.
    Publish(2, {{"lua/Logic/Game.lua", "Game = {2}"}});
    web.Inject("lua/Main.lua", Fault::Tamper(11));
    EXPECT_EQ(Launch(), Messages::FileUnavailable);
    EXPECT_EQ(log.TakeErrors("Hot update failed: lua/Main.lua, SHA-256 or length mismatch"), 1);
    // A file that fails its check is requested three times before the update gives up.
    EXPECT_EQ(Fetched().count("lua/Main.lua"), 3u);
    EXPECT_EQ(Files::ReadText(mirror + "lua/Main.lua"), "-- release 1");

    web.Inject("/current/", Fault::Status(503));
    // The mirror may already hold files of release 2, so release 1 no longer counts as committed
    // and must not start, even though its main script is untouched.
    EXPECT_EQ(Launch(), Messages::NothingToStartFrom);
    // Two errors contain this text: the failed request, and the line that goes on "without usable
    // local resources".
    EXPECT_EQ(log.TakeErrors("Hot update manifest request failed"), 2);
    web.ClearFaults();
    EXPECT_EQ(Retry(), "release 2");
    ExpectMirrorHolds(2);
}

// The commit writes the first over the release's own file, and the clean-ups of a start delete the others.
TEST_P(Start, AReleaseThatNamesTheHostsOwnFilesNeverDisplacesTheCommittedOne) {
    log.AllowErrors("Hot update manifest request failed");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    int number = 2;
    // The publisher itself refuses "version.txt" in this case.
    const std::string temporary = "ui/" + Files::NameOf(Files::TemporaryBeside("ui/x"));
    // "Version.TXT" needs a comparison that ignores letter case, and "ui.hotdownload/x" has the
    // reserved ending on a folder, so looking at the file's own name is not enough.
    for (const std::string& name :
         {std::string("Version.TXT"), std::string(".hotupdate-0-small-files-1.zip"),
          std::string("ui/x.reuse.hotdownload"), std::string("ui.hotdownload/x"), temporary}) {
        SCOPED_TRACE(name);
        // The number rises with each name, so the refusal cannot come from a sequence that the
        // phone has already seen.
        Publish(number++, {{name, "1.0.9"}});
        EXPECT_EQ(Launch(), "release 1");
        EXPECT_EQ(log.TakeErrors("Signed resource release rejected: InvalidDataException"), 1);
        EXPECT_TRUE(log.Has("it lists a name that the host keeps for its own: " + name));
        EXPECT_THAT(Fetched(), IsEmpty());
        ExpectMirrorHolds(1);
    }
    // With the server gone, release 1 must still start, which shows that the refusals left its
    // commit intact.
    web.Stop();
    EXPECT_EQ(Launch(), "release 1");
}

// The disk here tells the two spellings apart, so the old one is a file of its own.
TEST_P(Start, AReleaseThatOnlyChangesTheLetterCaseOfAPathLeavesNoOldFileBehind) {
    Publish(1, {{"Img/A.png", "a"}});
    ASSERT_EQ(Launch(), "release 1");
    Publish(2, {{"img/a.png", "b"}});
    EXPECT_EQ(Launch(), "release 2");
    ExpectMirrorHolds(2);
    // If the removal compared paths without regard to case, Img/A.png would pass for the new
    // img/a.png and stay behind.
    EXPECT_FALSE(Files::FolderExists(mirror + "Img"));
}

// A link plays a disk that ignores case, where the two spellings are one file: the old one is then the new file.
TEST_P(Start, AReleaseThatOnlyChangesTheLetterCaseOfAPathKeepsTheFileWhereTheDiskTakesThemForOne) {
    Publish(1, {{"Img/A.png", "a"}});
    ASSERT_EQ(Launch(), "release 1");
    Files::CreateFolder(mirror + "img");
    // The link's target is relative to the folder img, so it leads to the installed Img/A.png.
    ASSERT_EQ(symlink("../Img/A.png", (mirror + "img/a.png").c_str()), 0);
    Publish(2, {{"img/a.png", "a"}});
    EXPECT_EQ(Launch(), "release 2");
    EXPECT_FALSE(Fetched().contains("img/a.png"));
    // Deleting the old spelling would have removed the link's target too, and there would be
    // nothing left to read here.
    EXPECT_EQ(Files::ReadText(mirror + "img/a.png"), "a");
}

// Legal on server and phone, but its partial copy would not be, and every start after the receipt's removal would fail.
TEST_P(Start, AReleaseWithANameWhosePartialCopyThePhoneCannotHoldNeverDisplacesTheCommittedOne) {
    log.AllowErrors("Hot update manifest request failed");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    // The name has 250 + 4 = 254 bytes, which fits the usual limit of 255. With ".hotdownload"
    // after it, it would have 266.
    Publish(2, {{"ui/" + std::string(250, 'n') + ".png", "n"}});
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_EQ(log.TakeErrors("Signed resource release rejected: InvalidDataException"), 1);
    EXPECT_THAT(Fetched(), IsEmpty());
    ExpectMirrorHolds(1);
}

TEST_F(UpdateTest, AMirrorRestoredFromAnOlderBackupDoesNotRun) {
    log.AllowErrors("Hot update manifest request failed");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    Files::Move(mirror, folder / "backup");
    Publish(2);
    ASSERT_EQ(Launch(), "release 2");
    Files::DeleteFolder(mirror);
    // The restored mirror is whole and was once committed. It is refused because the phone
    // remembers release 2 somewhere outside this folder.
    Files::Move(folder / "backup", mirror);
    // The server has to offer the old release as well, or the start would simply update the
    // mirror.
    Publish(1);
    EXPECT_EQ(Launch(), Messages::NothingToStartFrom);
    EXPECT_TRUE(log.Has("Signed resource cache rejected: InvalidDataException"));
}

TEST_F(UpdateTest, AScriptChangedAfterItsVerificationDoesNotRun) {
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    const std::string script = mirror + "lua/Main.lua", index = mirror + "files.txt", forged = "-- release 9";
    // The index lists the script's MD5. Swapping in the forged one makes script and index agree
    // with each other, so only the check of the index itself can catch the change.
    const std::string forgedIndex = ReplaceAll(Files::ReadText(index), Md5HexOfFile(script), Md5Hex(AsBytes(forged)));
    const int reads = inotify_init1(IN_CLOEXEC);
    const ScopeExit closeReads([&] { close(reads); });
    // IN_CLOSE_NOWRITE reports that a file opened for reading was closed, which marks the end of a
    // hashing pass. The watches must exist before the launch, or those events would be missed.
    for (const std::string& path : {script, index})
        ASSERT_GE(inotify_add_watch(reads, path.c_str(), IN_CLOSE_NOWRITE), 0);

    // Frames stand still until both files have been hashed.
    BeginLaunch();
    ASSERT_TRUE(StepUntil([] { return Loading::Current().title == "正在校验正式服资源…"; }));
    inotify_event event;
    // Each read blocks until an event comes and has room for one. No frames run meanwhile, so the
    // hashing has to go on without them.
    for (int i = 0; i < 2; ++i) ASSERT_GT(read(reads, &event, sizeof event), 0);
    Files::Replace(script, forged);
    Files::Replace(index, forgedIndex);
    EXPECT_EQ(Outcome(), Messages::CannotCommit);
    EXPECT_EQ(log.TakeErrors("InvalidDataException: Lua index signature mismatch"), 1);
    // The retry verifies the files afresh and ends on the genuine release, so the refusal is not
    // final.
    EXPECT_EQ(Retry(), "release 1");
}

TEST_F(UpdateTest, ASecondStartCancelsTheFirst) {
    Publish(1);
    web.Inject("lua/Main.lua", Fault::Stall(3), 1);
    BeginLaunch();
    ASSERT_TRUE(StepUntil([&] { return Fetched().contains("lua/Main.lua"); }));
    DirectHotUpdateManager::Start(*host);
    EXPECT_EQ(Outcome(), "release 1");
    web.ClearFaults();
    // Gives the cancelled start time to come back. If it still ran, it would complete too and
    // raise the count to two.
    StepFor(2);
    EXPECT_EQ(completions, 1);
    ExpectMirrorHolds(1);
}

TEST_F(UpdateTest, ARetryWhileTheConfigurationHasExpiredIsOfferedAgain) {
    log.AllowErrors("Hot update manifest request failed");
    ASSERT_EQ(Launch(), Messages::NothingToStartFrom);
    Publish(1);
    // Moves the clock on by 31 days, which is past the validity of the configuration.
    clock.Advance(31 * 86400);
    EXPECT_EQ(Retry(), Messages::NothingToStartFrom);
    EXPECT_EQ(log.TakeErrors("新正式服网络配置缺失或过期"), 1);
    // Renews the configuration, after which the same dialog's retry gets through.
    servers.MakeCurrent();
    EXPECT_EQ(Retry(), "release 1");
}

TEST_F(UpdateTest, AnErrorOfTheCompletionActionIsNoFailureOfTheUpdate) {
    Publish(1);
    BeginLaunch();
    // The handler is added between two starts. The second start cancels the first, as tested
    // above, so the one that completes meets the throwing handler.
    UpdateCompleteHandler() += [] { throw InvalidOperationException("Main failed"); };
    DirectHotUpdateManager::Start(*host);
    EXPECT_EQ(Outcome(), "release 1");
    EXPECT_EQ(log.TakeErrors("Main failed"), 1);
}

TEST_F(UpdateTest, ADesktopHasNoHotUpdate) {
    settings.platform = RuntimePlatform::Desktop;
    BeginLaunch();
    // No completion is due, so the test steps for a fixed time instead of waiting for an outcome.
    StepFor(1);
    EXPECT_EQ(log.TakeErrors("does not support runtime platform: Desktop"), 1);
    EXPECT_THAT(web.Requests(), IsEmpty());
    EXPECT_EQ(completions, 0);
}

TEST_F(UpdateTest, ThePublisherRepeatsItselfAndNumbersOnlyChanges) {
    const auto digests = [&] {
        Publish(1, ManySmallFiles());
        FileTree all;
        for (const std::string& path : Files::List(servers.WebRoot(), true))
            all[path] = Sha256HexOfFile(servers.WebRoot() + "/" + path);
        return all;
    };
    // The second run publishes the same input again. Anything that varies from run to run, such as
    // a time written into an archive or a signature, would change a digest.
    EXPECT_EQ(digests(), digests());

    folder.Write("work/lua/Logic/Game.lua", "");
    // Release 1 was version 1.0.1. The first "release a" makes 1.0.2, publishing it again
    // unchanged keeps 1.0.2, and "release b" makes 1.0.3.
    for (const auto& [source, version] :
         {std::pair{"release a", "1.0.2"}, {"release a", "1.0.2"}, {"release b", "1.0.3"}}) {
        folder.Write("work/lua/Main.lua", std::string("-- ") + source);
        EXPECT_EQ(publisher.PublishChanges(folder / "work", 1000).version, version);
        EXPECT_EQ(Launch(), source);
    }
}

TEST_F(UpdateTest, ACommittedEnvelopeOverItsCapIsNotRead) {
    log.AllowErrors("Hot update manifest request failed");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    const std::string envelope = mirror + std::string(SignedResourceRelease::FileName);
    const std::string text = Files::ReadText(envelope);
    // Pads the envelope to exactly one byte over the cap. Spaces after a JSON text leave it valid,
    // so its length is the one reason to refuse it.
    Files::Replace(envelope, text + std::string(SignedResourceRelease::MaxEnvelopeBytes + 1 - text.size(), ' '));
    ExpectNoMixedReleaseRunsOffline({});
    // The type matters: an IOException means that reading stopped at the cap, where a failed check
    // of the content gives InvalidDataException.
    EXPECT_TRUE(log.Has("Signed resource cache rejected: IOException"));
}

}  // namespace
}  // namespace torvane

// Single files and packs, against a server that misbehaves.
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/digest.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/codecs/zip.h"
#include "support/release/update_test.h"
#include "ui/tips.h"
#include "update/download_progress.h"
#include "update/failure.h"
#include "update/mirror.h"

namespace torvane {
namespace {

using namespace DirectHotUpdateManager;
using sandbox::Fault;
using sandbox::Response;
using ::testing::ElementsAre;

// 1 TiB, more than any length the tests expect to be accepted.
constexpr uint64_t Endless = uint64_t{1} << 40;

// Each test runs once for each phone. A file under way lies in the mirror under its final name
// with ".hotdownload" added, which lets a test plant or measure a partial file by its path.
class Download : public PhoneUpdateTest {
protected:
    const std::string large = Noise(300'000, 7);
    const std::string partial = mirror + "large.bin.hotdownload";

    // The "Range" header of each request for that path.
    std::vector<std::string> Ranges(std::string_view path) const {
        // A request for the whole file gives an empty string. The record starts anew with each
        // launch, so the ranges are those of the latest run only.
        std::vector<std::string> ranges;
        for (const auto& request : web.Requests(path)) ranges.push_back(request.Header("Range"));
        return ranges;
    }
    size_t FetchedBelow(std::string_view prefix) {
        // The prefix is plain text and need not end at a folder: "resource-pack-" counts the packs
        // but not "resource-packs.txt".
        return std::ranges::count_if(Fetched(), [&](const std::string& path) { return path.starts_with(prefix); });
    }
    void LaunchAfresh() {
        // Without the mirror nothing can be reused, so Fetched() then shows the whole plan. Faults
        // have to be injected before this call and are cleared at its end; changes to the served
        // files themselves remain.
        Files::DeleteFolder(mirror);
        EXPECT_EQ(Launch(), "release 1");
        ExpectMirrorHolds(1);
        web.ClearFaults();
    }
    std::string PackPath(const std::string& name) const {
        // The name contains the digest of the release's update.txt, so the same pack has another
        // path in another release. The path always belongs to the release published last.
        return fmt::format("{}.hotupdate-{}-{}", mirror, Md5HexOfFile(publisher.CurrentFolder() + "/update.txt"), name);
    }
    // Serves other bytes as a small-file pack, with an index that vouches for them.
    void ReplacePack(const std::string& name, const Bytes& pack, uint64_t statedLength = 0) {
        // The index names a pack by digest and length, so the old pair must be computed before the
        // pack is overwritten below. A stated length of 0 means the true length of the new pack.
        const std::string stated =
            fmt::format("{}|{}", Sha256HexOfFile(Served(1, name)), Files::Length(Served(1, name)));
        const std::string index = Files::ReadText(Served(1, "small-files-packs.txt"));
        Files::Replace(Served(1, "small-files-packs.txt"),
                       ReplaceAll(index, stated,
                                  fmt::format("{}|{}", Sha256Hex(pack), statedLength ? statedLength : pack.size())));
        Files::Replace(Served(1, name), pack);
    }
};
INSTANTIATE_TEST_SUITE_P(On, Download, BothPhones(), PhoneName);

TEST_P(Download, ACutTransferGoesOnWhereItStoppedAlsoInTheNextRun) {
    Publish(1, {{"large.bin", large}});
    // Every answer is cut after 50,000 bytes, so three attempts start at 0, 50,000 and 100,000.
    // The 150,000 bytes they leave are where the next run begins.
    web.Inject("large.bin", Fault::Cut(50'000));
    EXPECT_EQ(Launch(), Messages::FileUnavailable);
    EXPECT_EQ(log.TakeErrors("Hot update failed: large.bin"), 1);
    EXPECT_THAT(Ranges("large.bin"), ElementsAre("", "bytes=50000-", "bytes=100000-"));
    web.ClearFaults();
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_THAT(Ranges("large.bin"), ElementsAre("bytes=150000-"));
    ExpectMirrorHolds(1);
}

TEST_P(Download, AStallIsGivenUpAfter45SecondsAndResumed) {
    Publish(1, {{"large.bin", large}});
    web.Inject("large.bin", Fault::Stall(50'000), 1);
    BeginLaunch();
    // Waits until the other nine files are in place and only the stalled one is partial, so that
    // nothing but the stall is left when the clock is moved.
    ASSERT_TRUE(StepUntil([&] {
        return GetFileLength(partial) == 50'000 && Files::List(mirror, true).size() == 10 &&
               std::ranges::count_if(Files::List(mirror, true),
                                     [](auto& path) { return path.ends_with(".hotdownload"); }) == 1;
    }));
    Step(1, 0);
    // 44.9 seconds stay below the limit of 45, and 0.2 more pass it.
    Step(1, 44.9);
    EXPECT_FALSE(log.Has("stalled"));
    Step(1, 0.2);
    EXPECT_TRUE(log.Has("Hot update download stalled, retrying from partial file: large.bin, attempt 1/3"));
    EXPECT_EQ(Outcome(), "release 1");
    EXPECT_THAT(Ranges("large.bin"), ElementsAre("", "bytes=50000-"));
}

// A byte now and then would hold the first start for the whole of the request's time-out, three times over.
TEST_P(Download, ATrickleCountsAsAStallAndEndsInTheDialog) {
    Publish(1, {{"large.bin", large}});
    // A byte in five seconds is far below the 1024 bytes a second that the download must reach, so
    // bytes that still arrive do not save the attempt.
    web.Inject("large.bin", Fault::Slow(1));
    BeginLaunch();
    ASSERT_TRUE(StepUntil([&] { return GetFileLength(partial) > 0; }));
    // Every five seconds of the clock bring a byte.
    for (int second = 0; second < 3 * 50 && !UpdateTip::Message(); second += 5) {
        // The clock moves on only after a byte has come, so the rate does not depend on the speed
        // of the machine. The loop allows 50 seconds for each of three attempts of 45.
        const uint64_t before = GetFileLength(partial);
        ASSERT_TRUE(StepUntil([&] { return GetFileLength(partial) > before || UpdateTip::Message(); }));
        Step(1, 5);
    }
    EXPECT_EQ(Outcome(), Messages::FileUnavailable);
    EXPECT_EQ(log.Count("Hot update download stalled, retrying from partial file: large.bin"), 3);
    EXPECT_EQ(log.TakeErrors("Hot update failed: large.bin, less than 1024 bytes a second for 45 seconds"), 1);
    web.ClearFaults();
    EXPECT_EQ(Retry(), "release 1");
}

TEST_P(Download, OnlyABodyThatBelongsThereJoinsAPartialFile) {
    Publish(1, {{"large.bin", large}});
    const std::string resumed = "bytes=1000-";
    // Asked for the bytes from 1000, the server sends those from 0. Appended to the partial file,
    // they would spoil it.
    const Fault wrongPart = Fault::Answer(
        {.status = 206, .body = large.substr(0, 5000), .headers = {{"Content-Range", "bytes 0-4999/300000"}}});
    // Each case gives the partial file left behind, a fault for one request, and the ranges then
    // asked for. A redirect leaves the partial file as it was, so it is resumed again; after the
    // other faults the file is fetched from its start. Wrong bytes of a plausible length are
    // resumed once and found out at the end. A partial file longer than the release's file is not
    // resumed, and a complete one needs no request.
    const std::tuple<std::string, std::optional<Fault>, std::vector<std::string>> cases[] = {
        {large.substr(0, 1000), Fault::Redirect("/resources/elsewhere"), {resumed, resumed}},
        {large.substr(0, 1000), Fault::Status(500), {resumed, ""}},
        {large.substr(0, 1000), Fault::IgnoreRange(), {resumed, ""}},
        {large.substr(0, 1000), wrongPart, {resumed, ""}},
        {large.substr(0, 1000), Fault::Pad(Endless), {resumed, ""}},
        {std::string(1000, 'x'), std::nullopt, {resumed, ""}},
        {large + "x", std::nullopt, {""}},
        {large, std::nullopt, {}}};
    for (const auto& [left, fault, ranges] : cases) {
        Files::DeleteFolder(mirror);
        Files::CreateFolder(mirror);
        Files::Replace(partial, left);
        // The fault hits one request only, so the next attempt shows what became of the partial
        // file.
        if (fault) web.Inject("large.bin", *fault, 1);
        EXPECT_EQ(Launch(), "release 1");
        EXPECT_EQ(Ranges("large.bin"), ranges);
        ExpectMirrorHolds(1);
    }
}

TEST_P(Download, EightFilesAtOnceAndAFailureEndsThemAllBeforeItsDialog) {
    // Nine files for eight lanes: the seven below "held" keep theirs by stalling after 10 bytes,
    // "z-bad" has the eighth, and "zz-waiting" must wait until "z-bad" fails.
    FileTree files{{"z-bad", large}};
    for (int i = 0; i < 7; ++i) files[fmt::format("held/{}", i)] = large;
    files["zz-waiting"] = large;
    Publish(1, files);
    web.Inject("held/", Fault::Stall(10));
    web.Inject("z-bad", Fault::Pad(Endless));
    EXPECT_EQ(Launch(), Messages::FileUnavailable);
    EXPECT_EQ(log.TakeErrors("Hot update failed: z-bad, SHA-256 or length mismatch"), 1);
    // The ninth file waited for a lane, and took the one that the first failed attempt gave back.
    std::vector<std::string> arrived;
    for (const auto& request : web.Requests("/releases/")) {
        // Requests for the release's other files are left out, so positions in the list count just
        // these nine.
        const std::string name = request.path.substr(request.path.rfind('/') + 1);
        if (name.starts_with("z") || request.path.find("/held/") != std::string::npos) arrived.push_back(name);
    }
    const auto waited = std::ranges::find(arrived, "zz-waiting");
    ASSERT_NE(waited, arrived.end());
    // Position 8 means that seven held files and one attempt at "z-bad" came before it.
    EXPECT_EQ(waited - arrived.begin(), 8);
    EXPECT_EQ(std::count(arrived.begin(), waited, "z-bad"), 1);
    // An overlong body is useless for resuming, so its partial file must not stay.
    EXPECT_FALSE(Files::Exists(mirror + "z-bad.hotdownload"));
    web.ClearFaults();
    EXPECT_EQ(Retry(), "release 1");
    ExpectMirrorHolds(1);
}

// A phone allows a process few open files (256 on an iPhone), and a first start sends hundreds of requests ahead of its
// lanes: only a request that is being answered may hold its partial file open, not one that waits for its lane nor
// one that has ended and waits for a frame to see it. The frames here are slow, as a phone's are at a first start,
// while the network thread ends small files by the dozen.
TEST_P(Download, RequestsSentAheadOfTheirLanesHoldNoOpenFile) {
    FileTree files;
    for (int i = 0; i < 400; ++i) files[fmt::format("single/{}.bin", i)] = Noise(3000, i);
    Publish(1, files);
    // With both kinds of pack missing, each small file needs a request of its own.
    web.Inject("small-files-packs.txt", Fault::Status(404));
    web.Inject("small-files.zip", Fault::Status(404));
    log.AllowErrors("pack unavailable");

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    // Only the soft limit is lowered: an ordinary process could not raise the hard one again
    // afterwards. 160 more than are open now is well below the 400 files.
    const rlimit lowered{.rlim_cur = static_cast<rlim_t>(open + 160), .rlim_max = limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Partial files open for writing; a placement's sync opens one to read.
    const auto openPartialFiles = [] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            // A descriptor can close between the listing and this call; the error then gives an
            // empty path, which is skipped.
            if (!std::filesystem::read_symlink(entry.path(), error).string().ends_with(".hotdownload")) continue;
            // A file that closes meanwhile leaves no flags to read.
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string field;
            unsigned long flags = 0;
            while (info >> field && field != "flags:") {
            }
            // The flags are written in octal. The access mode is a field of bits and not a single
            // flag, so it is masked out before it is compared.
            count += info >> std::oct >> flags && (flags & O_ACCMODE) != O_RDONLY;
        }
        return count;
    };
    size_t mostOpen = 0;
    BeginLaunch();
    ASSERT_TRUE(StepUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        mostOpen = std::max(mostOpen, openPartialFiles());
        return completions > 0 || UpdateTip::Message();
    }));
    // The low limit has to hold until the launch is over. It applies to the whole process, so it
    // is put back before the checks and the tests that follow.
    const std::string outcome = Outcome();
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(outcome, "release 1");
    EXPECT_EQ(FetchedBelow("single/"), 400u);
    EXPECT_LE(mostOpen, MaxConcurrentDownloads);
    ExpectMirrorHolds(1);
}

TEST_P(Download, AFolderThatCannotBeMadeEndsInTheDialog) {
    Publish(1);
    // A file takes the name of the folder that the release needs for its "ui" files. Once it is
    // deleted, the retry can create the folder.
    Files::Replace(mirror + "ui", "in the way");
    EXPECT_EQ(Launch(), Messages::CannotSave);
    EXPECT_EQ(log.TakeErrors("operation failed: IOException"), 1);
    Files::Delete(mirror + "ui");
    EXPECT_EQ(Retry(), "release 1");
}

TEST_P(Download, ALargeReleaseComesInResourcePacksOrElseByTheNextPlan) {
    FileTree files = ManySmallFiles();
    // Eight bundles of 4 MiB each.
    for (unsigned i = 0; i < 8; ++i) files[fmt::format("large/{}.assetbundle", i)] = NoiseBundle(4 << 20, i);
    Publish(1, files);
    LaunchAfresh();
    EXPECT_TRUE(log.Has(fmt::format("parallel resource packs: 8, concurrency={}.", target == "iOS" ? 6 : 8)));
    EXPECT_EQ(FetchedBelow("resource-pack-"), 8u);
    // The index and its eight packs are all that is fetched, so the small files came in the packs
    // too.
    EXPECT_EQ(Fetched().size(), 9u);

    // A damaged index must cost only the resource packs: the large files then come singly, while
    // the small ones still come in their own packs.
    web.Inject("resource-packs.txt", Fault::Tamper(30));
    LaunchAfresh();
    EXPECT_TRUE(log.Has("using compatible file plan: invalid or stale resource-packs.txt header"));
    EXPECT_EQ(FetchedBelow("large/"), 8u);
    EXPECT_EQ(FetchedBelow("small/"), 0u);
}

TEST_P(Download, SmallFilesFallFromIndexedPacksToTheOlderPackToSingleRequests) {
    Publish(1, ManySmallFiles());
    LaunchAfresh();
    // 64 small files in 8 packs, so 8 files in each.
    EXPECT_EQ(log.Count("Parallel hot-update pack applied"), 8);
    EXPECT_EQ(FetchedBelow("small/"), 0u);

    // The index is cut off at 16 MiB instead of being read to its end. The older single pack then
    // brings all small files, and only the bundle outside it is fetched by itself.
    web.Inject("small-files-packs.txt", Fault::Pad(Endless));
    LaunchAfresh();
    EXPECT_TRUE(log.Has("trying legacy pack: more than 16777216 bytes"));
    EXPECT_THAT(Fetched(), ElementsAre("small-files-packs.txt", "small-files.zip", "ui/牌 #1.assetbundle"));

    // This deletion outlasts LaunchAfresh, so every round below starts at the older pack and its
    // fault leads to 64 single requests.
    Files::Delete(Served(1, "small-files-packs.txt"));
    const std::pair<Fault, std::string> faults[] = {
        {Fault::Status(404), "pack unavailable; falling back to individual files"},
        {Fault::Pad(Endless), "pack unavailable; falling back to individual files: more than"},
        {Fault::Answer(Response::Text("no archive")), "pack is invalid; falling back to individual files"}};
    for (const auto& [fault, warning] : faults) {
        web.Inject("small-files.zip", fault);
        LaunchAfresh();
        EXPECT_TRUE(log.Has(warning)) << warning;
        EXPECT_EQ(FetchedBelow("small/"), 64u);
    }
}

TEST_P(Download, WhateverIsWrongWithAPackCostsOnlyItsOwnFiles) {
    Publish(1, ManySmallFiles());
    web.Inject("small-files-1.zip", Fault::Status(404));
    web.Inject("small-files-2.zip", Fault::Tamper(100));
    web.Inject("small-files-3.zip", Fault::Pad(Endless));
    // The only pack here that recovers: it is cut once and resumed at 5000, so none of its files
    // is fetched singly.
    web.Inject("small-files-4.zip", Fault::Cut(5000), 1);
    ReplacePack("small-files-5.zip", ToBytes("no archive"));
    // The index states 1 TiB for this pack, which rules it out before any request.
    ReplacePack("small-files-6.zip", ToBytes("never asked for"), Endless);

    // The genuine pack is read before ReplacePack overwrites it.
    auto honest = ZipReader::FromFile(Served(1, "small-files-7.zip"));
    ZipWriter hostile;
    // Unpacked by its name, this entry would land outside the mirror.
    hostile.Add("../../escaped", ToBytes("x"));
    std::vector<std::string> spoiled;
    for (const auto& entry : honest.Entries()) {
        Bytes content = honest.Read(entry, entry.size);
        if (entry.name.starts_with("small/") && spoiled.size() < 2) {
            // The first file keeps its length and gets one changed bit, so only the digest can
            // tell; the second gets another length. The cast to void is needed because resize
            // returns nothing and both branches must have one type.
            spoiled.empty() ? void(content[0] ^= 1) : content.resize(1 << 20);
            spoiled.push_back(entry.name);
        }
        // The names are written in upper case and still have to match: otherwise all eight files
        // of this pack would be fetched singly, not just two.
        hostile.Add(ToUpper(entry.name), content);
    }
    ReplacePack("small-files-7.zip", hostile.Finish());

    ZipWriter names;
    // Twenty names of about 60,000 bytes give an archive without content a directory of some 1.2
    // million bytes.
    for (int i = 0; i < 20; ++i) names.Add(std::to_string(i) + std::string(60'000, 'n'), {});
    ReplacePack("small-files-8.zip", names.Finish());

    LaunchAfresh();
    EXPECT_EQ(Ranges("small-files-1.zip").size(), 1u);
    EXPECT_TRUE(log.Has("small-files-2.zip, attempt 3/3, packed sha256 mismatch"));
    EXPECT_TRUE(log.Has("small-files-3.zip, attempt 3/3, packed length mismatch"));
    EXPECT_THAT(Ranges("small-files-4.zip"), ElementsAre("", "bytes=5000-"));
    EXPECT_TRUE(log.Has("pack is invalid; downloading its files individually: small-files-5.zip"));
    EXPECT_EQ(Ranges("small-files-6.zip").size(), 0u);
    EXPECT_TRUE(log.Has(spoiled[0] + ", SHA-256 or length mismatch"));
    EXPECT_TRUE(log.Has(spoiled[1] + ", missing entry or length mismatch"));
    EXPECT_TRUE(log.Has("small-files-8.zip: its directory is too long"));
    // Packs 1, 2, 3, 5, 6 and 8 are lost with 8 files each, and pack 7 loses its two spoiled
    // files: 50 in all.
    EXPECT_EQ(FetchedBelow("small/"), 6 * 8 + 2u);
    EXPECT_FALSE(Files::Exists(mirror + "../../escaped"));
}

TEST_P(Download, APartialPackIsResumedByTheSameReleaseAndDeletedByAnother) {
    Publish(1, ManySmallFiles());
    const auto interrupt = [&] {
        // Pack partials lie in the mirror too, so this also removes those of the interruption
        // before.
        Files::DeleteFolder(mirror);
        web.Inject(".zip", Fault::Stall(5000));
        BeginLaunch();
        EXPECT_TRUE(StepUntil([&] { return GetFileLength(PackPath("small-files-1.zip")) == 5000; }));
        // The engine ends before the faults are cleared, so the interrupted run cannot fetch more
        // than the 5000 bytes.
        engine.reset();
        web.ClearFaults();
    };
    interrupt();
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_THAT(Ranges("small-files-1.zip"), ElementsAre("bytes=5000-"));

    interrupt();
    // Taken before release 2 is published, because PackPath would then give the name for that
    // release.
    const std::string stale = PackPath("small-files-1.zip");
    Publish(2, ManySmallFiles());
    BeginLaunch();
    // The stale pack must be gone by the time the first file of the new release is asked for, not
    // only at the end.
    ASSERT_TRUE(StepUntil([&] { return !Fetched().empty(); }));
    EXPECT_FALSE(Files::Exists(stale));
    EXPECT_EQ(Outcome(), "release 2");
}

TEST_P(Download, PacksThatTheIndexNoLongerNamesDoNotPileUp) {
    Publish(1, ManySmallFiles());
    // It carries the digest of the current release, so only its absence from the index marks it as
    // left over.
    const std::string renamed = PackPath("small-files-of-the-last-run.zip");
    Files::CreateFolder(mirror);
    Files::Replace(renamed, "partial");
    // The packs get no answer, so the check below sees the mirror while they are still under way.
    web.Inject(".zip", Fault::Hang());
    BeginLaunch();
    ASSERT_TRUE(StepUntil([&] { return !Ranges(".zip").empty(); }));
    EXPECT_FALSE(Files::Exists(renamed));
}

}  // namespace
}  // namespace torvane

/*
 * Publishes and signs small releases and posts logins, then checks what lands on disk, how the
 * tool exits and what the server answers. Some tests call the publisher directly, while others run
 * the sandbox program or curl as a child process and look at its exit status and output. The
 * fixture gives each test a new temporary folder and new servers. Where refusals are expected, a
 * sound input is tried as well, to show that the fault caused them.
 */
#include <fmt/core.h>
#include <sys/stat.h>

#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "engine/codecs/zip.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

class SandboxTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestSandbox servers;
};

// A release folder is handed to ordinary web servers, which serve only what all may read.
TEST_F(SandboxTest, WhatIsPublishedIsReadableByAll) {
    WriteContent(folder, "content", MinimalScripts());
    const sandbox::ReleasePublisher publisher(servers, "Android");
    publisher.Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1));
    // Counted so that the test cannot pass on nearly empty folders. Label 1 comes out as version
    // 1.0.1, whose folder is walked as well as the current one.
    int files = 0;
    for (const std::string& root : {publisher.CurrentFolder(), publisher.ReleaseFolder("1.0.1")}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            struct stat status{};
            ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0644) << entry.path();
        }
    }
    EXPECT_GT(files, 3);
}

// A phone would find out only after committing the release, and could then not start.
TEST_F(SandboxTest, ABundleThatTheHostWouldNotReadIsNeverPublished) {
    ZipWriter writer;
    writer.Add("title.txt", ToBytes("Lobby"), ZipWriter::Method::Store);
    const std::string good(AsText(writer.Finish()));
    // Sets a field of the one entry's local header and of its directory record.
    const auto patched = [&](size_t local, size_t central, uint32_t value, size_t width) {
        std::string bytes = good;
        // The archive has one entry, so its local header starts at byte 0 and `local` is an
        // absolute offset, while `central` counts from the directory record, which is found by its
        // signature.
        const size_t record = bytes.find("PK\1\2");
        for (const size_t at : {local, record + central}) {
            // Low byte first, as ZIP stores numbers: (128 << 20) + 1 is 0x08000001 and is written
            // as 01 00 00 08. Header and record get the same value, so a refusal cannot be due to
            // the two disagreeing.
            for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> 8 * i);
        }
        return bytes;
    };
    const std::pair<const char*, std::string> refused[] = {
        {"data in front", "MZ" + good},
        {"LZMA", patched(8, 10, 14, 2)},
        {"encrypted", patched(6, 8, 1, 2)},
        {"an entry over 128 MiB", patched(22, 24, (128 << 20) + 1, 4)},
        {"no archive", "Lobby"},
    };
    const sandbox::ReleasePublisher publisher(servers, "Android");
    for (const auto& [fault, bundle] : refused) {
        // The bundle is overwritten in each pass, so one fault is present at a time.
        WriteContent(folder, "content", MinimalScripts());
        folder.Write("content/ui/lobby.assetbundle", bundle);
        EXPECT_RAISES(publisher.Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1)), ArgumentException,
                      "The host would not read the bundle 'ui/lobby.assetbundle'")
            << fault;
    }
    // The same label with the intact bundle must go through: an exception here would fail the
    // test. So the refusals came from the bundles, and they did not use up label 1.
    folder.Write("content/ui/lobby.assetbundle", good);
    publisher.Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1));
}

// Every file and folder below `root` is served by a web server that runs as another user.
void ExpectReadableByAll(const std::string& root) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat status{};
        // An ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
        files += entry.is_regular_file();
        // Folders need the execute bits too, without which another user could not reach what is
        // inside.
        EXPECT_EQ(status.st_mode & 0777, entry.is_directory() ? 0755 : 0644) << entry.path();
    }
    EXPECT_GT(files, 2) << root;
}

// A bundle that the web server may not read answers 403, and a release with one stops every player.
TEST_F(SandboxTest, BundlesAndReleasesAreReadableByAllWhateverTheUmask) {
    folder.Write("sources/ui/lobby/title.txt", "Lobby");
    folder.Write("sources/games/poker/table/rules.txt", "Rules");
    const auto run = [&](const std::string& command) {
        // `exec` puts the tool in the shell's place, so it inherits the umask and its exit status
        // is the one checked. Under 077 a file requested with 0666 comes out as 0600, which the
        // mode checks would catch. The shell splits the command, so its paths must hold no spaces.
        Program program({"sh", "-c", "umask 077 && exec " + command});
        EXPECT_EQ(program.Finish(), 0) << command << "\n" << program.Output();
    };
    run(fmt::format("{} --pack {} {}", TORVANE_SANDBOX, folder / "sources", folder / "content/bundles"));
    ExpectReadableByAll(folder / "content/bundles");

    WriteContent(folder, "content", MinimalScripts());
    run(fmt::format("{} --folder {} --publish {} -- true", TORVANE_SANDBOX, folder / "sandbox", folder / "content"));
    ExpectReadableByAll(folder / "sandbox/www");
}

// A version's folder may be half fetched by phones, and a phone that has a release refuses one that is not newer.
TEST_F(SandboxTest, SigningAReleaseRefusesWhatWouldChangeAFolderOrThatPhonesWouldRefuse) {
    WriteContent(folder, "content", MinimalScripts());
    const std::string key = folder.Write("release.pem", servers.ResourceKey().keyPem);
    const auto sign = [&](const std::string& version, int64_t sequence) {
        Program program({TORVANE_SANDBOX, "--sign-release", folder / "content", "--to", folder / "www", "--key", key,
                         "--key-id", "release-1", "--version", version, "--sequence", std::to_string(sequence)});
        // The status is returned rather than checked, because most calls are meant to be refused.
        const int status = program.Finish();
        return std::pair(status, program.Output());
    };
    ASSERT_EQ(sign("1.0.1", sandbox::FirstSequence + 1).first, 0);
    const std::string current = folder / "www/ploxa6/android/electronic/current/release.signed.json";
    const std::string signedFirst = Files::ReadText(current);
    // Each case breaks one rule against the release signed above. The first reuses its version
    // with a higher sequence, the second takes a new version with an equal sequence, which does
    // not count as higher.
    for (const auto& [version, sequence, reason] : std::vector<std::tuple<std::string, int64_t, std::string>>{
             {"1.0.1", sandbox::FirstSequence + 2, "never changes"},
             {"1.0.2", sandbox::FirstSequence + 1, "refuses one that is not higher"},
             {"1.0", sandbox::FirstSequence + 2, "three numbers"},
             {"1.0.2", 5, "no sequence below"},
         }) {
        const auto [status, output] = sign(version, sequence);
        EXPECT_EQ(status, 1) << output;
        EXPECT_THAT(output, HasSubstr(reason));
    }
    // The refused attempts must leave the current release as it was, byte for byte.
    EXPECT_EQ(Files::ReadText(current), signedFirst);
    EXPECT_FALSE(Files::Exists(folder / "www/ploxa6/ios/electronic/releases/1.0.2"));

    // Version 1.0.2 was refused twice above, yet passes once its sequence is higher, so a refusal
    // does not use up a version.
    ASSERT_EQ(sign("1.0.2", sandbox::FirstSequence + 2).first, 0);
    // The payload is Base64 text inside the signed JSON and has to be decoded and parsed on its
    // own, while `keyId` stands beside it in the outer object.
    const Json payload = ParseJson(AsText(FromBase64(TextMember(ParseJson(Files::ReadText(current)), "payload"))));
    EXPECT_EQ(IntegerMember(payload, "sequence"), sandbox::FirstSequence + 2);
    EXPECT_EQ(TextMember(ParseJson(Files::ReadText(current)), "keyId"), "release-1");
}

// The answer says what is wrong with the request, not merely that the server failed.
TEST_F(SandboxTest, ALoginWithoutATextUidIsRefusedWithTheReason) {
    const std::string url = "http://127.0.0.1:" + std::to_string(servers.Login().Port()) + "/v1/login";
    const auto post = [&](const char* body) {
        // `-w` appends a line with the HTTP status, which is how one string carries both body and
        // code. Without `--fail`, curl exits with 0 for a 400 as well. A body must not start with
        // @, which curl would take for a file name.
        Program curl({"curl", "-s", "-w", "\n%{http_code}", "--data-binary", body, url});
        EXPECT_EQ(curl.Finish(), 0) << curl.Output();
        return curl.Output();
    };
    // A number, a missing member, an empty text, an array and plain text: the answer has to name
    // `uid` even where the body is no object at all.
    for (const char* body : {R"({"uid": 5})", "{}", R"({"uid": ""})", "[1]", "not json"}) {
        const std::string answer = post(body);
        EXPECT_TRUE(answer.ends_with("\n400")) << body << ": " << answer;
        EXPECT_THAT(answer, HasSubstr("uid")) << body;
    }
    EXPECT_THAT(post(R"({"uid": "player-7"})"), HasSubstr(R"("uid":"player-7")"));
}

}  // namespace
}  // namespace torvane

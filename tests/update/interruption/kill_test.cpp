// The real program, killed in the middle of its updates.
#include <fmt/core.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "base/files.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/release/update_test.h"
#include "support/small_disk.h"

namespace torvane {
namespace {

using Clock = std::chrono::steady_clock;

class Killed : public PhoneUpdateTest {
protected:
    // Every file differs from the release before. The scripts say which release each of them is from.
    // `prelude` runs before the game says that it runs.
    void PublishPlayable(int number, FileTree files = {}, const std::string& prelude = "") {
        files.merge(ManySmallFiles(number));
        for (unsigned i = 0; i < 4; ++i)
            files[fmt::format("large/{}.assetbundle", i)] = NoiseBundle(500'000, number * 10 + i);
        files[fmt::format("only/{}.txt", number)] = "";
        for (const auto& [name, source] : MinimalScripts()) files.insert({"lua/" + name + ".lua", source});
        files["lua/Main.lua"].insert(0, fmt::format("-- release {0}\nMainRelease = {0}\n", number));
        files["lua/Logic/Game.lua"] +=
            fmt::format("\nprint('running ' .. MainRelease .. ' and {}') Ploxa.Application.Quit()", number);
        files["lua/Logic/Game.lua"].insert(0, prelude);
        Publish(number, files);
    }

    // Returns as the update begins.
    std::unique_ptr<Program> StartProgram() {
        std::vector<std::string> command = {TORVANE_PROGRAM,
                                            "--platform",
                                            target == "iOS" ? "ios" : "android",
                                            "--data",
                                            settings.persistentDataPath,
                                            "--headless",
                                            "--screen",
                                            "160x90",
                                            "--unthrottled"};
        for (const std::string& argument : servers.Arguments()) command.push_back(argument);
        auto program = std::make_unique<Program>(command);
        EXPECT_TRUE(program->WaitFor("starting direct resource update")) << program->Output();
        return program;
    }

    // Where every other release has a file, the others have a folder, and each has files of its own.
    void PublishFlipping(int number) {
        const bool odd = number % 2 == 1;
        PublishPlayable(number, {{odd ? "flip/a" : "flip/a/c", "a"},
                                 {odd ? "flip/b/c" : "flip/b", "b"},
                                 {fmt::format("own/{}/large.bin", number), Noise(800'000, number)}});
    }

    // The temporaries of `Files::Replace` anywhere in the phone's data.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const std::string& path : Files::List(settings.persistentDataPath, true)) {
            if (Files::IsTemporary(Files::NameOf(path))) found.push_back(path);
        }
        return found;
    }

    // How long the update took.
    Clock::duration ExpectProgramRuns(int number) {
        const auto program = StartProgram();
        const auto begun = Clock::now();
        EXPECT_TRUE(program->WaitFor(fmt::format("running {0} and {0}", number))) << program->Output();
        const auto took = Clock::now() - begun;
        EXPECT_EQ(program->Finish(), 0) << program->Output();
        return took;
    }
};
INSTANTIATE_TEST_SUITE_P(On, Killed, BothPhones(), PhoneName);

TEST_P(Killed, TheNextStartAlwaysEndsOnAWholeRelease) {
    constexpr int Rounds = 6;
    log.AllowErrors("Hot update manifest request failed");
    servers.MakeCurrent();
    PublishPlayable(1);
    const auto whole = ExpectProgramRuns(1);

    // Each round draws its moment from a later slice of the update, so that the kills spread over all of it.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < Rounds && !HasFailure(); ++round) {
        const int number = round + 2;
        const double share = std::uniform_real_distribution<double>(round, round + 1)(random) / Rounds;
        SCOPED_TRACE(fmt::format("killed at {:.3f} of an update", share));
        PublishPlayable(number);
        const auto program = StartProgram();
        std::this_thread::sleep_for(whole * share);
        program->Signal(SIGKILL);
        program->Finish();

        ExpectNoMixedReleaseRunsOffline({number - 1, number});
        EXPECT_EQ(Launch(), fmt::format("release {}", number));
        ExpectMirrorHolds(number);
    }
    ExpectProgramRuns(Rounds + 1);
}

// An update killed half-way has placed files and folders where the next release needs others, and partial files that
// no later release names.
TEST_P(Killed, ReleasesThatTurnFilesIntoFoldersAndBackEndOnTheNewestWithNothingStray) {
    constexpr int Rounds = 4;
    log.AllowErrors("Hot update manifest request failed");
    servers.MakeCurrent();
    PublishFlipping(1);
    web.ClearRequests();
    ExpectProgramRuns(1);
    const size_t requests = web.Requests("/releases/").size();

    // Each round is killed as a request arrives, drawn from a later slice of the update's requests.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < Rounds && !HasFailure(); ++round) {
        const int number = 2 * round + 2;
        const auto slice = [&](int at) { return std::max<size_t>(1, requests * at / Rounds); };
        const size_t request = std::uniform_int_distribution(slice(round), slice(round + 1))(random);
        SCOPED_TRACE(fmt::format("killed at request {} of {}", request, requests));
        PublishFlipping(number);
        web.ClearRequests();
        const auto program = StartProgram();
        // A run may need fewer requests than the first did.
        for (const auto deadline = Clock::now() + std::chrono::seconds(30);
             web.Requests("/releases/").size() < request && Clock::now() < deadline;) {
            if (program->WaitFor("running", 0.002)) break;
        }
        program->Signal(SIGKILL);
        program->Finish();

        PublishFlipping(number + 1);
        EXPECT_EQ(Launch(), fmt::format("release {}", number + 1));
        ExpectMirrorHolds(number + 1);
    }
    ExpectProgramRuns(2 * Rounds + 1);
}

TEST_P(Killed, NoTemporaryOfAKilledSaveOutlivesTheNextStart) {
    constexpr int Kills = 10;
    servers.MakeCurrent();
    // Saves a large file again and again, when asked to.
    PublishPlayable(1, {}, R"(
        if Host.Util.FileExists(Host.Util.DataPath .. "keep-saving") then
            local large = string.rep("x", 30 * 1024 * 1024)
            print("saving")
            while true do Host.Util.SaveFile(Host.Util.DataPath .. "large.bin", large) end
        end
    )");
    ExpectProgramRuns(1);
    Files::Replace(mirror + "keep-saving", "");
    std::mt19937 random(std::random_device{}());
    // Until a kill has come in the middle of a save.
    for (int kill = 0; kill < Kills && Temporaries().empty(); ++kill) {
        const auto program = StartProgram();
        ASSERT_TRUE(program->WaitFor("saving")) << program->Output();
        // As soon as a save is seen under way.
        for (const auto deadline = Clock::now() + std::chrono::seconds(30);
             Temporaries().empty() && Clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 5000)(random)));
        }
        program->Signal(SIGKILL);
        program->Finish();
    }
    ASSERT_THAT(Temporaries(), ::testing::Not(::testing::IsEmpty())) << "no kill came during a save";
    Files::Delete(mirror + "keep-saving");
    ExpectProgramRuns(1);
    EXPECT_THAT(Temporaries(), ::testing::IsEmpty());
}

class OnAFullDisk : public Killed {};
INSTANTIATE_TEST_SUITE_P(On, OnAFullDisk, BothPhones(), PhoneName);

// Space runs out after the install: a start of what is installed has nothing new to write.
TEST_P(OnAFullDisk, AnInstalledReleaseStillStarts) {
    const SmallDisk disk(settings.persistentDataPath, 32 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    servers.MakeCurrent();
    PublishPlayable(1);
    ExpectProgramRuns(1);
    disk.Fill();
    ExpectProgramRuns(1);
    ExpectProgramRuns(1);
}

}  // namespace
}  // namespace torvane

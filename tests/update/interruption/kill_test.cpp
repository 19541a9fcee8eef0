// The real program, killed in the middle of its updates.
#include <fmt/core.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/release/update_test.h"

namespace torvane {
namespace {

using Clock = std::chrono::steady_clock;

class Killed : public PhoneUpdateTest {
protected:
    // Every file differs from the release before. The scripts say which release each of them is from.
    void PublishPlayable(int number) {
        FileTree files = ManySmallFiles(number);
        for (unsigned i = 0; i < 4; ++i)
            files[fmt::format("large/{}.assetbundle", i)] = Noise(500'000, number * 10 + i);
        files[fmt::format("only/{}.txt", number)] = "";
        for (const auto& [name, source] : MinimalScripts()) files["lua/" + name + ".lua"] = source;
        files["lua/Main.lua"].insert(0, fmt::format("-- release {0}\nMainRelease = {0}\n", number));
        files["lua/Logic/Game.lua"] +=
            fmt::format("\nprint('running ' .. MainRelease .. ' and {}') Ploxa.Application.Quit()", number);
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

}  // namespace
}  // namespace torvane

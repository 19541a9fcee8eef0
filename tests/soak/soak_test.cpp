// The whole host plays the sample on a simulated phone, round after round, and must hold no more at the end than it did
// near the start. What it does in a round is in player.lua. For a long run:
//
//     TORVANE_SOAK_FRAMES=100000 build/test/bin/soak_tests --gtest_filter='Soak.*'
#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "boot/client.h"
#include "boot/wiring.h"
#include "core/timer_manager.h"
#include "engine/native/simulated/simulated_phone.h"
#include "lua/runtime_adapter.h"
#include "net/byte_buffer.h"
#include "sandbox/gateway.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

constexpr const char* Screens[] = {"Chat", "Table", "Friends", "Lobby"};
constexpr int FramesPerScreen = 50;
constexpr int FramesPerRound = FramesPerScreen * std::size(Screens);
constexpr int LeastFrames = 16 * FramesPerRound;

LuaValues RunLua(std::string_view code) { return LuaManager::Instance()->Runtime().ExecuteChunk(code, "=soak"); }

int64_t EntriesOf(const char* folder) { return std::ranges::distance(std::filesystem::directory_iterator(folder)); }

int64_t SceneObjects() {
    int64_t count = 0;
    for (const Transform* root : SceneObject::Roots())
        count += std::ssize(root->GetSceneObject().GetComponentsInChildren<Transform>(/*includeInactive=*/true));
    return count;
}

struct Gauge {
    const char* name;
    int64_t (*read)();
    int64_t slack;  // what it may gain in a whole run, however long
};

// The first three include the sandbox's share. Their slack is for a few more connections kept open, with both ends.
const Gauge Gauges[] = {
    {"heap bytes", HeapBytes, 256 << 10},
    {"file descriptors", [] { return EntriesOf("/proc/self/fd"); }, 4},
    {"threads", [] { return EntriesOf("/proc/self/task"); }, 2},
    {"Lua heap bytes", [] { return *RunLua("return math.floor(collectgarbage 'count' * 1024)")[0].AsInteger(); },
     4 << 10},
    {"scene objects", SceneObjects, 0},
    {"timers", []() -> int64_t { return TimerManager::TimerInfoCount(); }, 0},
    {"callbacks", []() -> int64_t { return LuaManager::Instance()->CallbackLifetime().Count(); }, 0},
    {"open buffers", []() -> int64_t { return ByteBuffer::Statistics().ActiveBufferCount; }, 0},
};

class Soak : public WithUi<SandboxTest> {
protected:
    void SetUp() override {
        servers.Web().KeepRequests(false);
        servers.Login().KeepRequests(false);
        servers.Web().Inject("/cut", sandbox::Fault::Cut());
        servers.PublishConfiguration(servers.Configuration(ProductionNetworkConfig::Now()));
        sandbox::ReleasePublisher(servers, "Android")
            .Publish(Files::FolderOf(TORVANE_PROGRAM) + "/content", sandbox::ReleaseLabel::Numbered(1));
        Restart(RuntimePlatform::Android);
        SimulatePhone();
        WireHost();
        LoadStartScene();
        ASSERT_TRUE(StepUntil([&] { return log.Has("[Sample] ready"); }));
        RunLua(Files::ReadText(TORVANE_SOAK_PLAYER));
        RunLua("LoginManager.SignInThroughWeChat()");
        Await("Network.connected and LoginManager.uid");
    }

    // Before the gateway goes, which the client would report.
    void TearDown() override { engine->Stop(); }

    // The clock only creeps meanwhile, so that a slow machine meets no time-out.
    void Await(const std::string& condition) {
        const std::string code = "return not not (" + condition + ")";
        if (!StepUntil([&] { return *RunLua(code)[0].AsBoolean(); }, 0.001)) {
            throw InvalidOperationException("Waited in vain for " + condition +
                                            "; unanswered: " + *RunLua("return Player.Unanswered()")[0].AsString());
        }
    }

    void PlayRound(int round) {
        round % 2 ? servers.GameGateway().Cut() : servers.GameGateway().Close();
        Await("not Network.connected");
        engine->SetPaused(true);
        engine->SetPaused(false);
        for (const std::string screen : Screens) {
            RunLua("Player.Visit('" + screen + "')");
            Step(FramesPerScreen);
            Await("Network.connected and Player.Unanswered() == ''");
        }
        Drag("Lobby/notices", {-200, 0});
        Click("Lobby/Chat");
        Type("round " + std::to_string(round));
        Press(KeyCode::Return);
        Click("Chat/返回");
        RunLua("Player.Rest()");
        StepFor(0.3);
    }
};

TEST_F(Soak, EverythingLevelsOff) {
    const char* wanted = std::getenv("TORVANE_SOAK_FRAMES");
    const int rounds = std::max(LeastFrames, wanted ? ParseInteger<int>(wanted).value() : 0) / FramesPerRound;

    // The fixture's log keeps every line, which would be a leak of its own.
    std::vector<std::string> unexpected;
    const Log::Redirect redirect([&](Log::Level level, std::string_view text) {
        const bool planned = Contains(text, "planned") || Contains(text, "WebSocket error occurred");
        if (level == Log::Level::Error && !planned) unexpected.emplace_back(text);
    });

    std::vector readings(std::size(Gauges), std::vector<int64_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        PlayRound(round);
        for (size_t i = 0; i < std::size(Gauges); ++i) readings[i][round] = Gauges[i].read();
    }
    engine->Stop();
    EXPECT_THAT(unexpected, ::testing::IsEmpty());

    // The first quarter fills the caches. A quarter's lowest reading leaves out what was merely on its way out.
    std::printf("The lowest reading in each quarter of %d rounds:\n", rounds);
    for (size_t i = 0; i < std::size(Gauges); ++i) {
        const auto lowest = [&](int quarter) {
            return std::ranges::min(std::span(readings[i]).subspan(quarter * rounds / 4, rounds / 4));
        };
        std::printf("%-17s %11ld %11ld %11ld %11ld\n", Gauges[i].name, lowest(0), lowest(1), lowest(2), lowest(3));
        EXPECT_LE(lowest(3), lowest(1) + Gauges[i].slack) << Gauges[i].name << " grew";
    }
}

}  // namespace
}  // namespace torvane

// "script": every bound member, called from Lua with hostile arguments. An input is a row of steps: statements, and
// between them frames and the player's doings. Trying an input again prints each step before it runs.
#include <fmt/core.h>

#include "assets/resource_manager.h"
#include "base/files.h"
#include "base/log.h"
#include "boot/client.h"
#include "config/production_network_config.h"
#include "core/util_files.h"
#include "engine/native/simulated/simulated_phone.h"
#include "engine/scene/input.h"
#include "fuzz.h"
#include "lua/lua_manager.h"
#include "lua/module_snapshot.h"
#include "lua/runtime_adapter.h"
#include "script_writer.h"
#include "stage.h"

namespace torvane::fuzz {
namespace {

constexpr char Prelude[] = {
#embed "prelude.lua"
    , 0};

constexpr size_t MaxSteps = 512;

// What is the same for every input.
struct Kit {
    ScriptWriter writer;
    FileTree assets = SampleAssets();
    std::string bundle;
};

void LayOutFiles(const Kit& kit) {
    // Scripts leave things in the working folder too.
    for (const std::string& name : Files::List(ScratchFolder())) Files::Delete(ScratchFolder() + "/" + name);
    for (const char* name : {"probe.png", "probe.bytes", "probe.wav"}) {
        Passes([&] { WriteFile(ScratchFolder() + "/" + name, kit.assets.at(name)); });
    }
    for (const char* name : {"probe.assetbundle", "ui/atals/poker.assetbundle"}) {
        WriteFile(Util::DataPath() + name, kit.bundle);
    }
    WriteFile(Util::DataPath() + "StreamingAssets",
              Zip({{"AssetBundleManifest.json", R"({"bundles":{"probe.assetbundle":{"dependencies":[]}}})"}}));
}

// The start of the application, without the fetching and the update that would come before the scripts.
LuaRuntimeAdapter& StartScripts(Stage& stage, const Kit& kit) {
    SimulatePhone();
    LayOutFiles(kit);
    LoadStartScene();
    stage.Step();
    ResourceManager::Init();
    const int64_t now = ProductionNetworkConfig::Now();
    ProductionNetworkConfig::Accept({.revision = 1,
                                     .issuedAt = now,
                                     .expiresAt = now + 86400,
                                     .loginBase = "https://files.example/",
                                     .gateway = "wss://game.example/game",
                                     .fileUploadUrl = "https://files.example/probe.png",
                                     .fileDownloadBase = "https://files.example/",
                                     .gameTransport = std::string(ProductionNetworkConfig::PinnedTransport),
                                     .gameTlsSpkiSha256 = {{std::string(64, '0')}}},
                                    "{}");

    LuaManager& host = *LuaManager::Instance();
    const std::map<std::string, Bytes> modules{{"Main", ToBytes("function Main() end")}, {"probe", {}}};
    host.ConfigureLua(std::make_shared<LuaModuleSnapshot>("fuzz", modules), "Main", "Main");
    host.InitStart();
    const Action<const std::string&> inspect([](const std::string& error) { Log::Info("    " + error); });
    host.Runtime().ExecuteChunk(Prelude, "=prelude", LuaValues{kit.writer.Lineage(), inspect, ScratchFolder()});
    host.Runtime().ExecuteChunk("for _, panel in ipairs {'Loading', 'UpdateTip'} do Host[panel].Hide() end", "=start");
    return host.Runtime();
}

// What happens outside the scripts, and the frame that takes it in.
void Happen(Stage& stage, Choices& choices) {
    using Pointer = Input::PointerEvent;
    const float offsets[] = {0, 0, 5, -5, 20, -20, 60, -5000};
    const double durations[] = {1.0 / 30, 1.0 / 30, 0, 0.3, 4000};
    const char* const typed[] = {"a", "\U0001F004", "\n", "[smile]", "12 e\u0301"};
    const size_t what = choices.Below(12);
    Log::Info(fmt::format("-- frames, after event {}", what));
    if (what < 4) {
        const auto kind = static_cast<Pointer::Kind>(choices.Below(3));
        const Vector2 place = Screen::Size() / 2.0f + Vector2{choices.From(offsets), choices.From(offsets)};
        Input::Post(Pointer{kind, place, choices.OneIn(3) ? static_cast<int>(choices.Below(2)) : Input::MousePointer});
    } else if (what == 4) {
        stage.Touch();
    } else if (what == 5) {
        Input::Post(Input::TextEvent{choices.From(typed)});
    } else if (what == 6) {
        const auto key = static_cast<KeyCode>(choices.Below(static_cast<size_t>(KeyCode::End) + 1));
        for (const bool down : {true, false}) Input::Post(Input::KeyEvent{key, down});
    } else if (what == 7) {
        Input::Post(Input::ScrollEvent{{0, choices.From(offsets)}});
    } else if (what == 8) {
        for (const bool away : {true, false}) {
            Engine::Current().SetFocused(!away);
            Engine::Current().SetPaused(away);
        }
    }
    stage.Step(choices.OneIn(4) ? 3 : 1, choices.From(durations));
}

// A step's first byte says what kind it is, and its second which class it is about.
void Run(const Kit& kit, std::string_view input) {
    const size_t count = input.size() / Choices::Size;
    if (count == 0) return;
    Stage stage(static_cast<RuntimePlatform>(static_cast<uint8_t>(input.back()) % 3));
    LuaRuntimeAdapter& lua = StartScripts(stage, kit);

    std::vector<Choices> choices;
    std::vector<std::optional<std::string>> statements(count);
    std::string script;
    for (size_t step = 0; step < count; ++step) {
        Choices& next = choices.emplace_back(input.substr(step * Choices::Size, Choices::Size));
        const size_t kind = next.Below(16), subject = next.Below(kit.writer.ClassCount());
        if (kind < 13) statements[step] = kit.writer.Use(subject, next, step, count);
        if (kind == 13) statements[step] = kit.writer.Mischief(subject, next, step, count);
        script += fmt::format("steps[{}] = function() {} end\n", step, statements[step].value_or(""));
    }
    Expect(Passes([&] { lua.ExecuteChunk(script, "=script"); }), "the script compiles:\n" + script);

    // It reads as empty once a step has closed or destroyed the host.
    const LuaFunctionHandle run = lua.GetGlobal("run").AsFunction();
    for (size_t step = 0; step < count; ++step) {
        if (!statements[step]) {
            Happen(stage, choices[step]);
            continue;
        }
        Log::Info(fmt::format("--[[{}]] {}", step, *statements[step]));
        Passes([&] { run(step); });
    }
    stage.Step(2);
}

// New steps about a few classes: members of one class meet far more often than chance would have it.
bool AddSteps(const Kit& kit, std::string& input, Dice& dice) {
    if (input.size() >= Choices::Size && dice() % 4 == 0) return false;
    std::vector<size_t> subjects;
    for (const size_t wanted = 1 + dice() % 3; subjects.size() < wanted;) {
        const size_t index = dice() % kit.writer.ClassCount();
        if (dice() % 100 < kit.writer.MemberCount(index)) subjects.push_back(index);
    }
    input.resize(dice() % 2 ? 0 : std::min(input.size() / Choices::Size, dice() % MaxSteps) * Choices::Size);
    // Of any length up to the most: a short input runs sooner, and libFuzzer keeps the shorter of two that reach the
    // same.
    const size_t steps = std::max(input.size() / Choices::Size, 1 + dice() % MaxSteps);
    while (input.size() < steps * Choices::Size) {
        std::string step(Choices::Size, 0);
        for (char& byte : step) byte = static_cast<char>(dice() >> 8);
        const size_t subject = subjects[dice() % subjects.size()];
        step[1] = static_cast<char>(subject);
        if (kit.writer.ClassCount() > 256) step[2] = static_cast<char>(subject >> 8);
        input += step;
    }
    return true;
}

const Offer script("script", [] {
    const Stage stage;
    const auto kit = std::make_shared<Kit>();
    FileTree files = SampleTemplates();
    files.insert(kit->assets.begin(), kit->assets.end());
    kit->bundle = Zip(files);
    Seeds seeds(16);
    for (Dice dice; std::string & seed : seeds) AddSteps(*kit, seed, dice);
    return Target{.seeds = seeds,
                  .run = [kit](std::string_view input) { Run(*kit, input); },
                  .mutate = [kit](std::string& input, Dice& dice) { return AddSteps(*kit, input, dice); },
                  .maxBytes = MaxSteps * Choices::Size};
});

}  // namespace
}  // namespace torvane::fuzz

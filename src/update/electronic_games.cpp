/*
 * Keeps a status, message and progress for each optional game and passes download requests to a
 * starter function. Configure installs the starter and one idle state per catalog game;
 * StartDownload then calls the starter, and Progress, Complete and RequireUpdate write back what
 * the getters read. All of it shares one Games slot, so nothing can be started before Configure or
 * after Reset.
 */
#include "update/electronic_games.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>

#include "engine/scene/engine.h"
#include "update/electronic_catalog.h"

namespace torvane::ElectronicGameResources {
namespace {

constexpr std::string_view Downloading = "DOWNLOADING";
constexpr std::string_view Failed = "FAILED";
constexpr std::string_view UpdateRequired = "UPDATE_REQUIRED";

// The defaults are what a newly configured game shows.
struct State {
    std::string_view status = "IDLE";
    std::string message = "点击下载";
    float progress = 0;
};

struct Games {
    std::map<std::string, State> states;
    std::function<bool(const std::string& id)> start;
};

// The pointer leads into the slot's map, so it must not be kept across Reset or Configure, which
// replace the map.
State* Find(const GameId& id) {
    auto& states = Slot<Games>().states;
    const auto found = id ? states.find(*id) : states.end();
    return found == states.end() ? nullptr : &found->second;
}

State StateOf(const GameId& id) {
    const State* state = Find(id);
    return state ? *state : State{"UNAVAILABLE", "资源目录未就绪"};
}

}  // namespace

bool StartDownload(const GameId& id) {
    State* state = Find(id);
    const auto& start = Slot<Games>().start;
    if (!state || !start || !Enabled() || state->status == UpdateRequired) return false;
    // A second press during a download reports success without calling the starter again.
    if (state->status == Downloading) return true;

    *state = {Downloading, "正在检查资源…"};
    // The state already reads as downloading when the starter runs, so a report made from inside
    // it is not overwritten on success. A refusal turns it into a failure that can be retried.
    if (start(*id)) return true;
    *state = {Failed, "其他资源正在下载，请稍后重试"};
    return false;
}

std::string GetStatus(const GameId& id) { return std::string(StateOf(id).status); }
std::string GetMessage(const GameId& id) { return StateOf(id).message; }
float GetProgress(const GameId& id) { return StateOf(id).progress; }

void Reset() { Slot<Games>() = {}; }

void Configure(const ElectronicResourceCatalog& catalog, std::function<bool(const std::string& id)> begin) {
    // Replacing the whole slot drops the states of the previous catalog, including finished and
    // failed ones.
    Games& games = Slot<Games>() = {.start = std::move(begin)};
    for (const auto& game : catalog.Games()) games.states.emplace(game.id, State());
}

void Progress(const std::string& id, float progress, const std::string& message) {
    State* state = Find(id);
    if (!state) return;
    state->progress = progress;
    // The loading panel's line of sizes and speeds would not fit a button.
    state->message =
        message.starts_with("更新 ") ? fmt::format("下载 {:.0f}%", std::clamp(progress, 0.f, 1.f) * 100) : message;
}

// Success sets the progress to 1, while a failure keeps the point that was reached.
void Complete(const std::string& id, bool success, const std::string& message) {
    if (State* state = Find(id)) {
        *state = success ? State{"READY", "进入游戏", 1} : State{Failed, message + "，点击重试", state->progress};
    }
}

void RequireUpdate(const std::string& id) {
    // Progress falls back to 0, and StartDownload refuses the game for as long as this status
    // stands.
    if (State* state = Find(id)) *state = {UpdateRequired, "资源版本已更新，请结束对局后重新打开游戏完成更新"};
}

}  // namespace torvane::ElectronicGameResources

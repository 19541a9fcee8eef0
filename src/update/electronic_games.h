// The optional games of a release, as the scripts see them. The update at start leaves their bundles out; the player
// fetches them one game at a time. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/application.h"

namespace torvane {

class ElectronicResourceCatalog;
class SceneObject;

namespace ElectronicGameResources {

// Whether releases use the profile with optional games.
inline bool Enabled() { return Application::IsMobilePlatform(); }

// For the scripts. No id is an error: one that is missing or unknown reads as "UNAVAILABLE".
using GameId = std::optional<std::string>;

// Whether the game is downloading after the call. It is refused while another one is.
bool StartDownload(const GameId& id);
// "IDLE", "DOWNLOADING", "READY", "FAILED", "UPDATE_REQUIRED" or "UNAVAILABLE".
std::string GetStatus(const GameId& id);
std::string GetMessage(const GameId& id);
float GetProgress(const GameId& id);
// Shows the message in a badge along the foot of `button`. Cheap enough to call every frame.
void ShowButtonStatus(SceneObject* button, const GameId& id);

// For the hot update. A report for an unknown game does nothing.
void Reset();
// `begin` starts a game's download and answers false when it cannot now.
void Configure(const ElectronicResourceCatalog& catalog, std::function<bool(const std::string& id)> begin);
void Progress(const std::string& id, float progress, const std::string& message);
void Complete(const std::string& id, bool success, const std::string& message);
// The game's files are gone from the server, and a newer release has taken this one's place.
void RequireUpdate(const std::string& id);

}  // namespace ElectronicGameResources
}  // namespace torvane

// Values that hold for the whole application. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane::GameConst {

inline constexpr int GameFrameRate = 30;
inline constexpr bool LuaByteMode = false;
inline constexpr bool LuaBundleMode = false;

inline constexpr std::string_view GameName = "qomu";
// Starts the keys of the preferences that scripts store.
inline constexpr std::string_view AppPrefix = "qomu_";
inline constexpr std::string_view NONE = "none";

inline constexpr std::string_view XMLExtensionName = ".xml";
inline constexpr std::string_view ABExtensionName = ".assetbundle";
inline constexpr std::string_view MetaExtensionn = ".meta";

inline constexpr std::string_view LuaDevDir = "Lua/";
inline constexpr std::string_view StreamingAssets = "StreamingAssets";
inline constexpr std::string_view ConfigABPath = "configs/configs.assetbundle";
inline constexpr std::string_view FontABDirectory = "fonts";
inline constexpr std::string_view SoundABDirectory = "sounds/";
inline constexpr std::string_view CharacterModelABDirectory = "models/characters/";
inline constexpr std::string_view SceneModelABDirectory = "models/scene/";
inline constexpr std::string_view UIEffectABDirectory = "effects/ui/";
inline constexpr std::string_view SceneEffectABDirectory = "effects/scene/";

// What scripts may change.
struct Variables {
    // With both set, start-up ends in the server list instead of the game.
    bool DebugMode = true;
    bool IsShowServerList = false;
    // The gateway's address, which scripts set before they connect.
    std::string SocketAddress;
    // Only scripts read it.
    int SocketPort = 0;
};
Variables& Values();

// The application's folder, with a final "/".
std::string FrameworkRoot();

// Whether the display has a notch, and its rectangle as the native layer reported it.
bool IsLiuHai();
const std::optional<std::string>& LiuHaiRect();
void SetLiuHai(const std::string& rect);

}  // namespace torvane::GameConst

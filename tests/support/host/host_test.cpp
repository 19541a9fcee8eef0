/*
 * Gives tests a running Lua host. Construction and each restart go through StartHost, which fills
 * the script surface, puts a LuaManager on a new scene object and starts it on an in-memory
 * snapshot of the minimal scripts. WriteContent lays the same kind of script tree out on disk,
 * with an index.
 */
#include "support/host/host_test.h"

#include "base/digest.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "lua/bindings.h"
#include "lua/module_snapshot.h"
#include "lua/runtime_adapter.h"

namespace torvane {

ScriptTree MinimalScripts(ScriptTree modules) {
    // `insert` skips names already in the map, so a caller's own "Main" stays and only missing
    // modules are filled in.
    modules.insert({
        {"Logic/Bootstrap/Lua53Module", ""},
        {"Logic/Bootstrap/GameLuaAliases", ""},
        {"Logic/Bootstrap/GameFrameLoop", "function Update() end function FixedUpdate() end function LateUpdate() end"},
        {"Logic/Bootstrap/GameHostBindings", ""},
        {"Main", "function Main() end"},
        {"Logic/Game", ""},
        {"Logic/Network", ""},
    });
    return modules;
}

std::shared_ptr<ILuaModuleCatalog> SnapshotOf(const ScriptTree& scripts) {
    std::map<std::string, Bytes> modules;
    for (const auto& [name, source] : scripts) modules[name] = ToBytes(source);
    return std::make_shared<LuaModuleSnapshot>("test", modules);
}

void WriteContent(const TempFolder& folder, std::string_view subfolder, const ScriptTree& scripts) {
    const std::string root = std::string(subfolder) + "/";
    std::string index;
    for (const auto& [name, source] : scripts) {
        const std::string path = "lua/" + name + ".lua";
        folder.Write(root + path, source);
        // The path leaves out `subfolder`: "Main" gives "lua/Main.lua|" and the MD5 of the source
        // just written.
        index += path + "|" + Md5Hex(AsBytes(source)) + "\n";
    }
    folder.Write(root + "files.txt", index);
}

HostTest::HostTest(std::initializer_list<BindFunction> bindings, RuntimePlatform platform)
    : EngineTest(platform), bindings(bindings) {
    // StartHost reads the member `bindings`, a copy that restarts still need after the
    // constructor's list is gone.
    StartHost();
}

LuaValues HostTest::Lua(std::string_view code, std::span<const LuaValue> arguments) {
    return host->Runtime().ExecuteChunk(code, "=test", arguments);
}

void HostTest::RestartHost() { RestartHost(settings.platform); }

void HostTest::RestartHost(RuntimePlatform platform) {
    // Cleared before the engine restarts, so that ReplaceHost finds no earlier host to destroy.
    host = nullptr;
    Restart(platform);
    StartHost();
}

LuaManager& HostTest::ReplaceHost() {
    if (host) DestroyImmediate(&host->GetSceneObject());
    host = SceneObject::Create("GameManager").AddComponent<LuaManager>();
    return *host;
}

void HostTest::StartHost() {
    ScriptSurface& surface = Slot<ScriptSurface>();
    BindPloxa(surface);
    BindLua(surface);
    for (const BindFunction bind : bindings) bind(surface);

    ReplaceHost().ConfigureGameLua(SnapshotOf(MinimalScripts()));
    host->InitStart();
}

}  // namespace torvane

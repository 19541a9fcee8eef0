#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "lua/lua_manager.h"
#include "support/lua/lua_test.h"

namespace torvane {

// The sources of modules, by name.
using ScriptTree = std::map<std::string, std::string>;

// The least that a game's scripts must hold, with `modules` added or put in the place of those of their names.
ScriptTree MinimalScripts(ScriptTree modules = {});
std::shared_ptr<ILuaModuleCatalog> SnapshotOf(const ScriptTree& scripts);
// Writes the scripts and their index into `subfolder`, as a content folder holds them.
void WriteContent(const TempFolder& folder, std::string_view subfolder, const ScriptTree& scripts);

// An engine with a Lua host that has started on the minimal scripts. The surface holds the engine's and the Lua host's
// bindings and the given ones. A test defines the functions that the host is to call through `Lua`.
class HostTest : public EngineTest, public ScriptRunner {
protected:
    explicit HostTest(std::initializer_list<BindFunction> bindings = {},
                      RuntimePlatform platform = RuntimePlatform::Desktop);

    LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) override;

    // As `EngineTest::Restart`, with a new host that has started.
    void RestartHost();
    void RestartHost(RuntimePlatform platform);
    // Destroys the host and puts one in its place that is neither configured nor started.
    LuaManager& ReplaceHost();

    Ref<LuaManager> host;

private:
    void StartHost();

    std::vector<BindFunction> bindings;
};

}  // namespace torvane

// A call from the host into Lua by dotted name, against a bare lua_pcall of a held reference.
#include <lua.hpp>

#include "bench.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "lua/bindings.h"
#include "lua/lua_manager.h"
#include "lua/module_snapshot.h"

namespace torvane::bench {
namespace {

constexpr const char* Script = R"(
    function Main() end
    Network = {}
    function Network.OnTick() end
    function Network.OnCount(a, b) Network.sum = a + b end)";
constexpr int Calls = 20000;

TORVANE_BENCH(LuaHost) {
    const BenchEngine engine;
    BindPloxa(Slot<ScriptSurface>());
    BindLua(Slot<ScriptSurface>());
    LuaManager& host = SceneObject::Create().AddComponent<LuaManager>();
    const std::map<std::string, Bytes> modules = {{"Main", ToBytes(Script)}};
    host.ConfigureLua(std::make_shared<LuaModuleSnapshot>("bench", modules), "Main", "Main");
    host.InitStart();

    const std::unique_ptr<lua_State, void (*)(lua_State*)> owner(luaL_newstate(), lua_close);
    lua_State* state = owner.get();
    if (luaL_dostring(state, (std::string(Script) + " return Network.OnCount, Network.OnTick").c_str())) return;
    const int onTick = luaL_ref(state, LUA_REGISTRYINDEX);
    const int onCount = luaL_ref(state, LUA_REGISTRYINDEX);

    const auto repeated = [](auto call) {
        return [call] {
            for (int i = 0; i < Calls; ++i) call(i);
        };
    };
    const Work bareTick = repeated([&](int) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, onTick);
        lua_pcall(state, 0, 0, 0);
    });
    const Work bareCount = repeated([&](int i) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, onCount);
        lua_pushinteger(state, i);
        lua_pushinteger(state, 1);
        lua_pcall(state, 2, 0, 0);
    });

    Compare("Call by dotted name, empty function / lua_pcall",
            repeated([&](int) { host.CallFunctionNoReturn("Network.OnTick"); }), bareTick, AtMost(2), Calls);
    Compare("Call by dotted name, two arguments / lua_pcall",
            repeated([&](int i) { host.CallFunctionNoReturn("Network.OnCount", i, 1); }), bareCount, AtMost(2), Calls);
    Compare("Util::CallMethod, two arguments / lua_pcall",
            repeated([](int i) { Util::CallMethod("Network", "OnCount", {i, 1}); }), bareCount, AtMost(2), Calls);
}

}  // namespace
}  // namespace torvane::bench

// A call from the host into Lua, by a held handle and by dotted name, against a bare lua_pcall of a held reference.
#include <lua.hpp>

#include "bench.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "lua/bindings.h"
#include "lua/lua_manager.h"
#include "lua/module_snapshot.h"
#include "lua/runtime_adapter.h"
#include "net/bindings.h"
#include "net/byte_buffer.h"

namespace torvane::bench {
namespace {

// Runs both in the host and in the bare state, so both sides call the same Lua functions. It uses
// no standard library, which the bare state does not open.
constexpr const char* Script = R"(
    function Main() end
    Network = {}
    function Network.OnTick() end
    function Network.OnSocket(event, buffer) Network.last = buffer end
    function Network.OnCount(a, b) Network.sum = a + b end
    function Network.Add(a, b) return a + b end
    function Network.Swap(a, b, c, d) return d, c, b, a end)";
constexpr int Calls = 20000;

TORVANE_BENCH(LuaHost) {
    const BenchEngine engine;
    BindPloxa(Slot<ScriptSurface>());
    BindLua(Slot<ScriptSurface>());
    BindNet(Slot<ScriptSurface>());
    LuaManager& host = SceneObject::Create().AddComponent<LuaManager>();
    const std::map<std::string, Bytes> modules = {{"Main", ToBytes(Script)}};
    host.ConfigureLua(std::make_shared<LuaModuleSnapshot>("bench", modules), "Main", "Main");
    host.InitStart();

    // The owner closes the state when the group ends, also when a check below throws.
    const std::unique_ptr<lua_State, void (*)(lua_State*)> owner(luaL_newstate(), lua_close);
    lua_State* state = owner.get();
    const std::string refs = " return Network.Swap, Network.Add, Network.OnCount, Network.OnTick";
    if (luaL_dostring(state, (std::string(Script) + refs).c_str())) return;
    // luaL_ref pops the top of the stack, so the references are taken in the reverse of the order
    // in `refs`: OnTick, returned last, comes first.
    const int onTick = luaL_ref(state, LUA_REGISTRYINDEX);
    const int onCount = luaL_ref(state, LUA_REGISTRYINDEX);
    const int add = luaL_ref(state, LUA_REGISTRYINDEX);
    const int swap = luaL_ref(state, LUA_REGISTRYINDEX);

    // Turns one call into a Work of 20,000, so each Compare must be given Calls to get the cost of
    // one. `call` is copied into the result, but what it captures by reference must outlive the
    // measurement.
    const auto repeated = [](auto call) {
        return [call] {
            for (int i = 0; i < Calls; ++i) call(i);
        };
    };
    // lua_pcall removes the function and its arguments, and no results are asked for, so the stack
    // stays level over the calls.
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

    // The checks that a careful author makes by hand: each result there and an integer (not a float that could be one),
    // and the stack left as it was.
    const auto bareResults = [&](int reference, int arguments, int results) {
        // Captures by value, as the three parameters are gone by the time the work runs.
        return repeated([=](int i) {
            const int top = lua_gettop(state);
            lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
            for (int argument = 0; argument < arguments; ++argument) lua_pushinteger(state, i + argument);
            if (lua_pcall(state, arguments, results, 0) != LUA_OK) throw LuaException(lua_tostring(state, -1));
            for (int result = 1; result <= results; ++result) {
                // Results lie just above the saved top: with 4 results, at top + 1 to top + 4. The
                // lua_settop below then drops them all at once.
                if (!lua_isinteger(state, top + result)) throw LuaException("not an integer");
                static_cast<void>(lua_tointeger(state, top + result));
            }
            lua_settop(state, top);
        });
    };
    const LuaFunctionHandle heldAdd = host.Runtime().GetGlobal("Network.Add").AsFunction();
    const LuaFunctionHandle heldSwap = host.Runtime().GetGlobal("Network.Swap").AsFunction();
    // Tests the result as bareResults does, so that the check is paid for on both sides.
    const auto callAdd = [&](int i) {
        if (!heldAdd(i, 1).at(0).AsInteger()) throw LuaException("not an integer");
    };
    const auto callSwap = [&](int i) {
        const auto results = heldSwap(i, i + 1, i + 2, i + 3);
        for (int result = 0; result < 4; ++result) {
            // AsInteger has to tell a missing integer from the number 0, as the first round passes
            // 0 and gets it back.
            if (!results.at(result).AsInteger()) throw LuaException("not an integer");
        }
    };
    Compare("Held handle, two integers and a result / lua_pcall", repeated(callAdd), bareResults(add, 2, 1),
            AtMost(1.3), Calls);
    Compare("Held handle, four integers and four results / lua_pcall", repeated(callSwap), bareResults(swap, 4, 4),
            AtMost(1.3), Calls);
    // An average over 20,000 calls with a limit of 0: even a single allocation in all of them
    // would show as 5e-05 and miss the goal.
    ReportCount("Held handle, four integers and four results: allocations",
                static_cast<double>(AllocationsOf(repeated(callSwap))) / Calls, "a call", 0);

    // As the network pump hands over each event, with a name too long to be kept in place.
    const std::string event = "exception_off_line";
    // Made once, outside the count, and shared by all calls. `event` is made once too, so a copy
    // of it in each call would show up as an allocation.
    const auto buffer = std::make_shared<ByteBuffer>();
    const auto dispatch = repeated([&](int) { host.CallFunctionNoReturn("Network.OnSocket", event, buffer); });
    // One uncounted run, so that what the first calls set up is not charged to the later ones.
    dispatch();
    ReportCount("A socket event handed to Network.OnSocket: allocations",
                static_cast<double>(AllocationsOf(dispatch)) / Calls, "an event", 0);

    // The function is empty, so nearly all of the time is the call itself: finding it by name on
    // our side, fetching a reference on the other.
    Compare("Call by dotted name, empty function / lua_pcall",
            repeated([&](int) { host.CallFunctionNoReturn("Network.OnTick"); }), bareTick, AtMost(1.5), Calls);
    Compare("Call by dotted name, two arguments / lua_pcall",
            repeated([&](int i) { host.CallFunctionNoReturn("Network.OnCount", i, 1); }), bareCount, AtMost(1.5),
            Calls);
    // Takes the table and the function as two names, but is measured against the same bare calls
    // as the dotted name above.
    Compare("Util::CallMethodNoReturn, two arguments / lua_pcall",
            repeated([](int i) { Util::CallMethodNoReturn("Network", "OnCount", i, 1); }), bareCount, AtMost(1.5),
            Calls);
    // Both sides check that the result is an integer, so the ratio covers reading a result as well
    // as the call.
    Compare("Util::CallMethod, two integers and a result / lua_pcall", repeated([](int i) {
                if (!Util::CallMethod("Network", "Add", i, 1).at(0).AsInteger()) throw LuaException("not an integer");
            }),
            bareResults(add, 2, 1), AtMost(1.5), Calls);
}

}  // namespace
}  // namespace torvane::bench

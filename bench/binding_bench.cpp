/*
 * Measures what calls from Lua into C++ cost through ScriptSurface, against the same class bound
 * by hand with the Lua C API. Both bindings live in one LuaEnvironment, and each yields a class
 * table and an instance. For each kind of call one loop is compiled and run with either pair, so
 * the Lua code is identical and only the binding differs.
 */
#include <lua.hpp>

#include <cstring>

#include "bench.h"
#include "binding/environment.h"
#include "binding/surface.h"

namespace torvane::bench {
namespace {

struct Counter {
    // Adds only the lowest bit, 10,000 for a loop over 1 to 20,000. Adding `amount` itself would
    // add 200,010,000 a loop and overflow an int on the eleventh.
    int Add(int amount) { return value += amount & 1; }
    int Value() const { return value; }
    int value = 0;
};

int Sum(int a, int b) { return a + b; }

// The same class, bound by hand as a careful author would: arguments and their ranges checked, the object checked by
// the address of its metatable, and one `__index` for methods and properties.
namespace by_hand {

int CheckInt(lua_State* state, int index) {
    // A lua_Integer is normally 64 bits wide, so the range is checked before the cast, which would
    // turn 4294967297 into 1.
    const lua_Integer value = luaL_checkinteger(state, index);
    luaL_argcheck(state, value >= INT32_MIN && value <= INT32_MAX, index, "out of range");
    return static_cast<int>(value);
}

Counter& CheckCounter(lua_State* state) {
    auto* counter = static_cast<Counter*>(lua_touserdata(state, 1));
    // Upvalue 1 holds the metatable's address, so every closure that calls this must be created
    // with it. A failed luaL_argcheck does not return, so the pop below runs only when
    // lua_getmetatable has pushed something.
    const bool isOurs =
        counter && lua_getmetatable(state, 1) && lua_topointer(state, -1) == lua_touserdata(state, lua_upvalueindex(1));
    luaL_argcheck(state, isOurs, 1, "expected a Counter");
    lua_pop(state, 1);
    return *counter;
}

int CallSum(lua_State* state) {
    luaL_argcheck(state, lua_gettop(state) <= 2, 3, "too many arguments");
    lua_pushinteger(state, Sum(CheckInt(state, 1), CheckInt(state, 2)));
    return 1;
}

int CallAdd(lua_State* state) {
    // `counter:Add(i)` passes the object as argument 1, so two is the full count here too.
    luaL_argcheck(state, lua_gettop(state) <= 2, 3, "too many arguments");
    lua_pushinteger(state, CheckCounter(state).Add(CheckInt(state, 2)));
    return 1;
}

int Index(lua_State* state) {
    lua_pushvalue(state, 2);
    // lua_rawget replaces the copied key with what the methods table, upvalue 2, holds for it. A
    // method is returned at once; only a nil goes on to the property, and an unknown name returns
    // nothing, which Lua reads as nil.
    if (lua_rawget(state, lua_upvalueindex(2)) != LUA_TNIL) return 1;
    if (std::strcmp(luaL_checkstring(state, 2), "Value") != 0) return 0;
    lua_pushinteger(state, CheckCounter(state).Value());
    return 1;
}

// Returns the class table and an instance.
int Open(lua_State* state) {
    lua_newtable(state);
    lua_pushcfunction(state, CallSum);
    lua_setfield(state, -2, "Sum");

    // Counter is trivially destructible, so the metatable needs no `__gc`.
    new (lua_newuserdata(state, sizeof(Counter))) Counter();
    lua_newtable(state);
    void* metatable = const_cast<void*>(lua_topointer(state, -1));
    lua_pushlightuserdata(state, metatable);
    lua_newtable(state);
    lua_pushlightuserdata(state, metatable);
    lua_pushcclosure(state, CallAdd, 1);
    lua_setfield(state, -2, "Add");
    // The stack is now class, instance, metatable, address, methods. The closure takes the top two
    // as upvalues 1 and 2, which leaves the metatable just below it for lua_setfield.
    lua_pushcclosure(state, Index, 2);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    return 2;
}

}  // namespace by_hand

TORVANE_BENCH(Binding) {
    const BenchEngine engine;
    Slot<ScriptSurface>()
        .Host()
        .Class<Counter>("Counter")
        .Constructor<>()
        .Static("Sum", &Sum)
        .Method("Add", &Counter::Add)
        .Property("Value", &Counter::Value);
    LuaEnvironment lua;
    lua.SetGlobal("OpenByHand", &by_hand::Open);
    // Both chunks return the class and then the instance, the order of the parameters of the loop
    // below.
    const LuaValues ours = lua.DoString("return Host.Counter, Host.Counter()", "=ours");
    const LuaValues baseline = lua.DoString("return OpenByHand()", "=baseline");

    constexpr int Calls = 20000;
    struct Row {
        std::string name, call;
        double goal;
    };
    for (const auto& [name, call, goal] : std::initializer_list<Row>{{"static function", "class.Sum(i, 1)", 1.3},
                                                                     {"method", "counter:Add(i)", 1.05},
                                                                     {"property", "counter.Value", 1.0}}) {
        // The assignment to a local makes a bare property read a valid statement and gives all
        // three rows the same overhead. The loop's own cost is in both figures, which are divided
        // by Calls.
        const std::string loop = "return function(class, counter) for i = 1, " + std::to_string(Calls) +
                                 " do local _ = " + call + " end end";
        const LuaFunctionHandle run = lua.DoString(loop, "=loop").at(0).AsFunction();
        Compare(
            "Lua calls a " + name + " / bound by hand", [&] { run.Call(ours); }, [&] { run.Call(baseline); },
            AtMost(goal), Calls);
    }
}

}  // namespace
}  // namespace torvane::bench

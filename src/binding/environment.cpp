/*
 * Sets up a Lua virtual machine for the host and reaches into it by global name, source text and
 * module name. The constructor opens the libraries, replaces `print` and the module searchers,
 * then installs the bound classes; AddBuiltin and AddLoader later supply what those searchers look
 * through. The methods enter Lua through Machine::Protect, whose body finds its own values from
 * stack index 1.
 */
#include "binding/environment.h"

#include <new>

#include "base/log.h"
#include "base/text.h"
#include "binding/machine.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

constexpr const char* BuiltinsKey = "torvane.builtins";

int Print(lua_State* state) {
    std::string line;
    for (int i = 1, count = lua_gettop(state); i <= count; ++i) {
        // This honours `__tostring` and pushes the text above all the arguments, so it sits at
        // count + 1 in every round until the pop below.
        luaL_tolstring(state, i, nullptr);
        line.append(i > 1 ? "\t" : "").append(detail::GetBytes(state, count + 1));
        lua_pop(state, 1);
    }
    Log::Info(DecodeUtf8(AsBytes(line)));
    return 0;
}

void Compile(lua_State* state, std::string_view source, const std::string& chunkName) {
    // Mode "t" makes Lua refuse precompiled chunks. On success the function is left on top of the
    // stack; on failure the message is there for lua_error to raise.
    if (luaL_loadbufferx(state, source.data(), source.size(), chunkName.c_str(), "t") != LUA_OK) lua_error(state);
}

int SearchBuiltins(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    luaL_getsubtable(state, LUA_REGISTRYINDEX, BuiltinsKey);
    // `require` takes a function as the module's opener and a string as a piece of its "not found"
    // message, so the one value on top serves both outcomes.
    if (lua_getfield(state, -1, name) == LUA_TNIL) lua_pushfstring(state, "\n\tno built-in module '%s'", name);
    return 1;
}

int SearchLoaders(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    std::string failure;
    try {
        // Loaders are asked in the order they were added, and the first to give a chunk wins. If
        // that chunk does not compile, the error ends the search instead of passing on to the next
        // loader.
        for (const auto& loader : detail::Machine::Of(state).loaders) {
            if (const auto chunk = loader(std::string(detail::GetBytes(state, 1)))) {
                Compile(state, chunk->source, chunk->name);
                return 1;
            }
        }
        lua_pushfstring(state, "\n\tno script module '%s'", name);
        return 1;
    } catch (const std::exception& error) {
        // The text is copied so that the error is raised outside the handler, once the exception
        // object is gone.
        failure = error.what();
    }
    detail::PushString(state, failure);
    return lua_error(state);
}

// Keeps the searcher of preloads, and replaces those that look at the disk.
void InstallSearchers(lua_State* state) {
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "searchers");
    lua_pushcfunction(state, SearchBuiltins);
    // Slots 2 to 4 hold the standard searchers for Lua files, C libraries and all-in-one
    // libraries. `require` stops at the first nil, so clearing slot 4 ends the list after the
    // loaders.
    lua_rawseti(state, -2, 2);
    lua_pushcfunction(state, SearchLoaders);
    lua_rawseti(state, -2, 3);
    lua_pushnil(state);
    lua_rawseti(state, -2, 4);
    lua_pop(state, 2);
}

}  // namespace

LuaEnvironment::LuaEnvironment() : machine(std::make_shared<detail::Machine>()) {
    machine->main = luaL_newstate();
    if (!machine->main) throw std::bad_alloc();
    // From here the machine owns itself, so dropping the member alone no longer frees it. A failed
    // luaL_newstate throws before this point.
    machine->self = machine;
    *static_cast<detail::Machine**>(lua_getextraspace(machine->main)) = machine.get();
    Slot<detail::LatestMachine>().machine = machine;
    try {
        machine->PushHandler(LUA_MINSTACK);
        machine->Protect([](lua_State* state) {
            luaL_openlibs(state);
            // This must follow luaL_openlibs, which sets the standard `print` and creates the
            // `package` table that InstallSearchers edits.
            lua_register(state, "print", Print);
            InstallSearchers(state);
            detail::InstallClasses(state);
        });
    } catch (const std::exception&) {
        // A constructor that throws gets no destructor call, so without this the machine would go
        // on holding itself.
        Close();
        throw;
    }
}

LuaEnvironment::~LuaEnvironment() { Close(); }

void LuaEnvironment::Close() {
    machine->closed = true;
    machine->FreeIfClosed();
}

void LuaEnvironment::AddLoader(Loader loader) { machine->loaders.push_back(std::move(loader)); }

void LuaEnvironment::AddBuiltin(const std::string& moduleName, int (*open)(lua_State*)) {
    machine->Protect([&](lua_State* state) {
        luaL_getsubtable(state, LUA_REGISTRYINDEX, BuiltinsKey);
        // Only stored here: `require` runs it when a script first asks for the module. A second
        // function under the same name replaces the first.
        lua_pushcfunction(state, open);
        lua_setfield(state, -2, moduleName.c_str());
    });
}

LuaValues LuaEnvironment::DoString(std::string_view source, const std::string& chunkName,
                                   std::span<const LuaValue> arguments) {
    LuaFunctionHandle chunk;
    machine->Protect([&](lua_State* state) {
        Compile(state, source, chunkName);
        // The handle keeps the compiled function beyond this protected step, so that it can be
        // called in a step of its own. Syntax errors surface here, runtime errors from Call.
        chunk = LuaValue::FromStack(state, 1).AsFunction();
    });
    return chunk.Call(arguments);
}

LuaValue LuaEnvironment::GetGlobal(std::string_view path) {
    LuaValue value;
    machine->Protect([&](lua_State* state) {
        lua_pushglobaltable(state);
        for (const std::string_view step : Split(path, ".")) {
            // Slot 1 holds the value reached so far. For "a.b" it is the global table, then `a`,
            // then `b`; if `a` is nil or a number, the second round returns and the result stays
            // nil.
            if (!lua_istable(state, 1) && !detail::ToBox(state, 1)) return;
            detail::PushString(state, step);
            lua_gettable(state, 1);
            lua_replace(state, 1);
        }
        value = LuaValue::FromStack(state, 1);
    });
    return value;
}

void LuaEnvironment::SetGlobal(const std::string& name, const LuaValue& value) {
    machine->Protect([&](lua_State* state) {
        value.Push(state);
        // The name is one key, not a path: "a.b" sets a global with a dot in its name.
        lua_setglobal(state, name.c_str());
    });
}

void LuaEnvironment::Tick() {
    std::vector<int> references;
    {
        const std::lock_guard lock(machine->releasedMutex);
        // Taking the whole list under the lock means each reference is released once, and other
        // threads wait only for the swap.
        references.swap(machine->released);
    }
    if (references.empty() || machine->closed) return;
    machine->Protect([&](lua_State* state) {
        for (const int reference : references) luaL_unref(state, LUA_REGISTRYINDEX, reference);
    });
}

void LuaEnvironment::CollectGarbage() {
    // A full collection runs finalizers, which may raise, hence the protection.
    machine->Protect([](lua_State* state) { lua_gc(state, LUA_GCCOLLECT, 0); });
}

int LuaEnvironment::IsHostValue(lua_State* state) {
    lua_pushboolean(state, detail::ToBox(state, 1) || detail::ToClass(state, 1));
    return 1;
}

}  // namespace torvane

/*
 * Offers native modules to the scripts' `require` and looks on the system for those that the
 * program does not contain. Register hands each row of Builtins to the environment: a linked
 * module's row holds its own open function, the others a small one that calls OpenInstalled. That
 * searches the folders which SystemFolders took from Lua's C path.
 */
#include "lua/project_libraries.h"

#include <dlfcn.h>
#include <lua.hpp>

#include "base/files.h"
#include "base/text.h"
#include "binding/environment.h"
#include "binding/marshal.h"
#include "engine/scene/engine.h"

extern "C" {
int luaopen_cjson(lua_State*);
int luaopen_cjson_safe(lua_State*);
int luaopen_lpeg(lua_State*);
int luaopen_bit(lua_State*);
}

namespace torvane::LuaProjectLibraries {
namespace {

// As with Lua's own searchers, the module "a.b" is in "a/b.so" or, with its siblings, in "a.so".
int OpenInstalled(lua_State* state, const std::string& module, const char* library) {
    const std::string function = "luaopen_" + ReplaceAll(module, ".", "_");
    std::string problems;
    // For "sproto.core" the names are "sproto/core" and then "sproto", each tried in every folder;
    // for "pb", which has no dot, both are "pb".
    for (const std::string& name : {ReplaceAll(module, ".", "/"), module.substr(0, module.find('.'))}) {
        for (const std::string& folder : Slot<SystemFolders>().folders) {
            const std::string path = Files::Combine(folder, name + ".so");
            if (!Files::Exists(path)) continue;
            // It is never closed: the module's functions may be called until the state is gone.
            void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            // A file that loads but lacks the function does not end the search; its problem is
            // noted and the next candidate is tried.
            if (void* open = loaded ? dlsym(loaded, function.c_str()) : nullptr) {
                return reinterpret_cast<lua_CFunction>(open)(state);
            }
            if (const char* problem = dlerror()) problems += std::string("\n\t") + problem;
        }
    }
    return luaL_error(state, "module '%s' needs the library %s, which is not installed for Lua 5.3 on this system%s",
                      module.c_str(), library, problems.c_str());
}

constexpr luaL_Reg Builtins[] = {
    {"cjson", luaopen_cjson},
    {"cjson.safe", luaopen_cjson_safe},
    {"sproto.core", [](lua_State* state) { return OpenInstalled(state, "sproto.core", "sproto"); }},
    {"protobuf.c", [](lua_State* state) { return OpenInstalled(state, "protobuf.c", "pbc"); }},
    {"pb", [](lua_State* state) { return OpenInstalled(state, "pb", "lua-protobuf"); }},
    {"lpeg", luaopen_lpeg},
    {"bit", luaopen_bit},
};

}  // namespace

SystemFolders::SystemFolders() {
    for (const std::string_view pattern : Split(LUA_CPATH_DEFAULT, ";")) {
        // "/usr/local/lib/lua/5.3/?.so" yields its folder, while "./?.so" is dropped, as it would
        // depend on the working directory.
        if (pattern.starts_with('/') && pattern.ends_with("/?.so")) folders.push_back(Files::FolderOf(pattern));
    }
}

void Register(LuaEnvironment& env) {
    env.SetGlobal("__corvale_is_cs_userdata", &LuaEnvironment::IsHostValue);
    for (const luaL_Reg& builtin : Builtins) env.AddBuiltin(builtin.name, builtin.func);
}

double GetTimestamp() { return static_cast<double>(Time::UtcNow().UnixMicroseconds()) / 1e6; }

}  // namespace torvane::LuaProjectLibraries

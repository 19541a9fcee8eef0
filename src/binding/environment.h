#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "binding/lua_value.h"

namespace torvane {

namespace detail {
struct Machine;
}

// One Lua 5.3 virtual machine with the standard libraries open and the running engine's ScriptSurface installed as the
// globals Host, Ploxa and System. `print` writes to the log. `require` serves preloads, then built-ins, then the
// loaders, and never searches the disk. It belongs to the thread that made it.
//
// Whatever goes wrong inside Lua comes out as a LuaException. After `Close`, every call raises ObjectDisposedException.
class LuaEnvironment {
public:
    struct Chunk {
        std::string source;
        std::string name;  // as Lua takes it: "@" and then what error messages cite
    };
    // Gives a module's source text, or nothing when it has none of that name. What it raises reaches the script.
    using Loader = std::function<std::optional<Chunk>(const std::string& moduleName)>;

    LuaEnvironment();
    ~LuaEnvironment();
    LuaEnvironment(const LuaEnvironment&) = delete;
    LuaEnvironment& operator=(const LuaEnvironment&) = delete;

    void AddLoader(Loader loader);
    void AddBuiltin(const std::string& moduleName, int (*open)(lua_State*));

    // Compiles source text, never bytecode, and runs it with `arguments` as its `...`.
    LuaValues DoString(std::string_view source, const std::string& chunkName, std::span<const LuaValue> arguments = {});

    // The value at a dotted path from the global table; nil when a step of the path is missing.
    LuaValue GetGlobal(std::string_view path);
    void SetGlobal(const std::string& name, const LuaValue& value);

    // Releases the values that other threads have dropped since the last tick.
    void Tick();
    void CollectGarbage();

    // From now on every handle reads as empty. If a script is running, which is so when it asked for this itself, the
    // state is freed as soon as the outermost call returns; this object may be destroyed meanwhile.
    void Close();

    // A Lua function of one argument: whether it is an instance of a bound class, or such a class itself.
    static int IsHostValue(lua_State* state);

private:
    std::shared_ptr<detail::Machine> machine;
};

}  // namespace torvane

/*
 * Wraps a test's text in Lua code and runs it through the fixture's own `Lua`, so the helpers
 * serve any fixture that implements it. LuaTest fills the surface with bindings before it makes
 * its environment.
 */
#include "support/lua/lua_test.h"

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"

namespace torvane {

std::string ScriptRunner::Show(std::string_view expressions) {
    // `table.pack` keeps the count in `n`, so nils are shown too: `1, nil` gives "1, nil".
    const std::string code = "local all = table.pack(" + std::string(expressions) + R"()
        for i = 1, all.n do all[i] = tostring(all[i]) end
        return table.concat(all, ", "))";
    return Lua(code).at(0).AsString().value();
}

std::string ScriptRunner::LuaError(std::string_view code) {
    // The line break before `end` keeps a trailing `--` comment in the code from swallowing it.
    const std::string guarded = "local ok, message = pcall(function() " + std::string(code) + R"(
        end)
        return ok and "no error" or tostring(message))";
    return Lua(guarded).at(0).AsString().value();
}

void ScriptRunner::SetGlobal(std::string_view name, const LuaValue& value) {
    Lua(std::string(name) + " = ...", {&value, 1});
}

LuaTest::LuaTest(std::initializer_list<BindFunction> bindings, RuntimePlatform platform) : EngineTest(platform) {
    auto& surface = Slot<ScriptSurface>();
    BindPloxa(surface);
    for (const BindFunction bind : bindings) bind(surface);
    lua = std::make_unique<LuaEnvironment>();
}

LuaValues LuaTest::Lua(std::string_view code, std::span<const LuaValue> arguments) {
    return lua->DoString(code, "@test", arguments);
}

}  // namespace torvane

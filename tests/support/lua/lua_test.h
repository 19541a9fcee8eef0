#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "binding/environment.h"
#include "binding/marshal.h"
#include "support/engine_test.h"

namespace torvane {

class ScriptSurface;
using BindFunction = void (*)(ScriptSurface&);

// The ways a test talks to a virtual machine, for fixtures that have one.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    // Runs statements; a Lua error, such as a failed `assert`, raises and so fails the test.
    virtual LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) = 0;

    // The value of an expression.
    template <class T>
    T Eval(std::string_view expression) {
        return Lua("return (" + std::string(expression) + ")").at(0).As<T>();
    }
    // The values of a list of expressions as `tostring` gives them, joined by ", ".
    std::string Show(std::string_view expressions);
    // The message of the error that the statements raise; "no error" when they raise none.
    std::string LuaError(std::string_view code);
    void SetGlobal(std::string_view name, const LuaValue& value);
};

// An engine with a bare virtual machine that has the engine's surface and the given bindings, but no Lua host.
class LuaTest : public EngineTest, public ScriptRunner {
protected:
    explicit LuaTest(std::initializer_list<BindFunction> bindings = {},
                     RuntimePlatform platform = RuntimePlatform::Desktop);

    LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) override;

    std::unique_ptr<LuaEnvironment> lua;
};

}  // namespace torvane

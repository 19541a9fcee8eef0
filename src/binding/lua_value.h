// Lua values as host code holds them. A header that keeps one includes this file; a source that converts or calls one
// includes "binding/marshal.h".
//
// A value may be copied and dropped on any thread, and may outlive its virtual machine: it then reads as empty. Only
// the main thread calls or converts one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/errors.h"

struct lua_State;

namespace torvane {

class LuaValue;
using LuaValues = std::vector<LuaValue>;

// An error raised in Lua. Its message holds the chunk name, the line and the traceback.
class LuaException : public Exception {
public:
    using Exception::Exception;
};

namespace detail {
// Keeps a Lua value alive from the main state's registry, whichever coroutine handed it over.
struct Anchor;
}  // namespace detail

// A Lua function. Copies share it, and it is released with the last of them.
class LuaFunctionHandle {
public:
    LuaFunctionHandle() = default;
    LuaFunctionHandle(std::nullptr_t) {}
    explicit LuaFunctionHandle(std::shared_ptr<const detail::Anchor> anchor) : anchor(std::move(anchor)) {}

    // False when there is no function, or its virtual machine is closed. Calling such a handle does nothing.
    explicit operator bool() const;
    // The same for all handles on one Lua function; null for an empty handle.
    const void* Identity() const;
    bool operator==(const LuaFunctionHandle& other) const { return Identity() == other.Identity(); }

    // LuaException when the function fails. The function may reassign or destroy this very handle.
    LuaValues Call(std::span<const LuaValue> arguments = {}) const;
    template <class... Args>
    LuaValues operator()(Args&&... arguments) const;

private:
    friend class LuaValue;
    std::shared_ptr<const detail::Anchor> anchor;
};

// Any value on its way to or from Lua.
class LuaValue {
public:
    LuaValue() = default;
    LuaValue(std::nullptr_t) {}
    LuaValue(std::nullopt_t) {}
    LuaValue(const LuaFunctionHandle& function);
    // From anything that a bound member could return.
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, LuaValue> &&
                 !std::is_same_v<std::remove_cvref_t<T>, LuaFunctionHandle>)
    LuaValue(T&& value);

    bool IsNil() const { return std::holds_alternative<std::monostate>(data); }
    // Nothing unless the value is of that very kind; an integer also counts as a number.
    std::optional<bool> AsBoolean() const;
    std::optional<int64_t> AsInteger() const;
    std::optional<double> AsNumber() const;
    // The bytes of a Lua string, unchecked.
    std::optional<std::string> AsString() const;
    LuaFunctionHandle AsFunction() const;

    // The same for all values that stand for one table, function or instance in Lua; null for anything else.
    const void* Identity() const;
    // As Lua's `rawequal`, for values that came from Lua.
    bool RawEquals(const LuaValue& other) const;

    // Converts a value that came from Lua as a parameter of type T would be; ArgumentException when it does not fit.
    template <class T>
    T As() const;
    template <class T>
    bool Is() const;

    // For binding/ and lua/.
    static LuaValue FromStack(lua_State* state, int index);
    void Push(lua_State* state) const;
    // Whether pushing it cannot fail.
    bool IsPlain() const { return !std::holds_alternative<std::string>(data) && !std::holds_alternative<Pusher>(data); }

private:
    using Pusher = std::function<void(lua_State*)>;
    // Calls `reader` with the value at index 1 of a Lua stack.
    void Read(const std::function<void(lua_State*)>& reader) const;

    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<const detail::Anchor>, Pusher>
        data;
};

// As a last parameter, all the remaining arguments; as a result, that many results.
struct LuaVarargs {
    LuaValues values;
};

// A parameter that also takes NaN and the infinities, which `float` and `double` refuse.
struct AnyNumber {
    double value = 0;
};

template <class... Args>
LuaValues LuaFunctionHandle::operator()(Args&&... arguments) const {
    const std::array<LuaValue, sizeof...(Args)> values{LuaValue(std::forward<Args>(arguments))...};
    return Call(values);
}

}  // namespace torvane

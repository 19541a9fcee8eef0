#include "binding/lua_value.h"

#include <algorithm>

#include "binding/machine.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

using AnchorPointer = std::shared_ptr<const detail::Anchor>;

template <class T, class Variant>
std::optional<T> Alternative(const Variant& data) {
    const T* value = std::get_if<T>(&data);
    return value ? std::optional(*value) : std::nullopt;
}

LuaValues ValuesFrom(lua_State* state, int first) {
    LuaValues values;
    for (int i = first, last = lua_gettop(state); i <= last; ++i) values.push_back(LuaValue::FromStack(state, i));
    return values;
}

}  // namespace

LuaFunctionHandle::operator bool() const { return anchor && !anchor->machine->closed; }

const void* LuaFunctionHandle::Identity() const { return anchor ? anchor->identity : nullptr; }

LuaValues LuaFunctionHandle::Call(std::span<const LuaValue> arguments) const {
    if (!*this) return {};
    // Nothing of this handle is used once the script runs. The machine lasts, since it holds itself while it is open.
    detail::Machine& machine = *anchor->machine;
    const int reference = anchor->reference;
    const int count = static_cast<int>(arguments.size());
    const auto push = [&](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
        for (const LuaValue& argument : arguments) argument.Push(state);
    };

    if (std::ranges::all_of(arguments, &LuaValue::IsPlain)) {
        const detail::Entry entry(machine, count + 1);
        push(machine.main);
        machine.Call(entry.Handler(), count);
        if (lua_gettop(machine.main) == entry.Handler()) return {};
        return ValuesFrom(machine.main, entry.Handler() + 1);
    }

    LuaValues results;
    const auto body = [&](lua_State* state) {
        detail::Reserve(state, arguments.size() + LUA_MINSTACK);
        push(state);
        lua_call(state, count, LUA_MULTRET);
        results = ValuesFrom(state, 1);
    };
    machine.Protect(std::cref(body));
    return results;
}

LuaValue::LuaValue(const LuaFunctionHandle& function) {
    if (function) data = function.anchor;
}

std::optional<bool> LuaValue::AsBoolean() const { return Alternative<bool>(data); }
std::optional<int64_t> LuaValue::AsInteger() const { return Alternative<int64_t>(data); }
std::optional<std::string> LuaValue::AsString() const { return Alternative<std::string>(data); }

std::optional<double> LuaValue::AsNumber() const {
    if (const auto integer = AsInteger()) return static_cast<double>(*integer);
    return Alternative<double>(data);
}

LuaFunctionHandle LuaValue::AsFunction() const {
    const auto* anchor = std::get_if<AnchorPointer>(&data);
    return anchor && (*anchor)->isFunction ? LuaFunctionHandle(*anchor) : nullptr;
}

const void* LuaValue::Identity() const {
    const auto* anchor = std::get_if<AnchorPointer>(&data);
    return anchor ? (*anchor)->identity : nullptr;
}

bool LuaValue::RawEquals(const LuaValue& other) const {
    if (AsInteger() && other.AsInteger()) return AsInteger() == other.AsInteger();
    return Identity() == other.Identity() && AsNumber() == other.AsNumber() && AsBoolean() == other.AsBoolean() &&
           AsString() == other.AsString();
}

LuaValue LuaValue::FromStack(lua_State* state, int index) {
    LuaValue value;
    switch (lua_type(state, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            break;
        case LUA_TBOOLEAN:
            value.data.emplace<bool>(lua_toboolean(state, index));
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(state, index)) {
                value.data.emplace<int64_t>(lua_tointeger(state, index));
            } else {
                value.data.emplace<double>(lua_tonumber(state, index));
            }
            break;
        case LUA_TSTRING:
            value.data.emplace<std::string>(detail::GetBytes(state, index));
            break;
        default:
            value.data = std::make_shared<const detail::Anchor>(state, index);
    }
    return value;
}

void LuaValue::Push(lua_State* state) const {
    if (const auto* number = std::get_if<double>(&data)) return lua_pushnumber(state, *number);
    if (const auto* integer = std::get_if<int64_t>(&data)) return lua_pushinteger(state, *integer);
    if (const auto* flag = std::get_if<bool>(&data)) return lua_pushboolean(state, *flag);
    if (const auto* text = std::get_if<std::string>(&data)) return detail::PushString(state, *text);
    if (const auto* pusher = std::get_if<Pusher>(&data)) return (*pusher)(state);

    const auto* anchor = std::get_if<AnchorPointer>(&data);
    const bool isOurs = anchor && (*anchor)->machine.get() == &detail::Machine::Of(state);
    lua_rawgeti(state, LUA_REGISTRYINDEX, isOurs ? (*anchor)->reference : LUA_NOREF);
}

void LuaValue::Read(const std::function<void(lua_State*)>& reader) const {
    const auto* anchor = std::get_if<AnchorPointer>(&data);
    const auto machine = anchor ? (*anchor)->machine : Slot<detail::LatestMachine>().machine.lock();
    if (!machine) throw ObjectDisposedException("LuaEnvironment");
    machine->Protect([&](lua_State* state) {
        Push(state);
        reader(state);
    });
}

LuaVarargs Marshal<LuaVarargs>::Get(lua_State* s, int i) { return {ValuesFrom(s, i)}; }

int Marshal<LuaVarargs>::Push(lua_State* s, const LuaVarargs& results) {
    detail::Reserve(s, results.values.size() + LUA_MINSTACK);
    for (const LuaValue& value : results.values) value.Push(s);
    return static_cast<int>(results.values.size());
}

LuaFunctionHandle Marshal<LuaFunctionHandle>::Get(lua_State* s, int i) {
    if (!Is(s, i)) detail::ThrowExpected(s, i, "a function");
    return LuaValue::FromStack(s, i).AsFunction();
}

}  // namespace torvane

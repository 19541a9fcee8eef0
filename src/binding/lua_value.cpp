/*
 * Moves values between host code and the Lua stack, and calls Lua functions. ReadResult copies
 * scalars and text out of a stack slot and anchors anything else in the registry; LuaValue::Push
 * goes the other way. A call takes CallPlain when its arguments are all nil, booleans or numbers,
 * and CallProtected otherwise. Both hand wanted results to AddResults, which fills a LuaResults in
 * place until a fifth value makes Spill move them into a list.
 */
#include "binding/lua_value.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "binding/machine.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

LuaValues ValuesFrom(lua_State* state, int first) {
    LuaValues values;
    const int last = lua_gettop(state);
    // With `first` beyond the top the difference can be negative, which as a size_t would be
    // enormous: first 4 and top 2 give -1, raised to 0.
    values.reserve(static_cast<size_t>(std::max(last - first + 1, 0)));
    for (int i = first; i <= last; ++i) values.push_back(LuaValue::FromStack(state, i));
    return values;
}

[[gnu::always_inline]] inline void AddResults(LuaResults& results, lua_State* state, int first) {
    for (int i = first, last = lua_gettop(state); i <= last; ++i) {
        // AddInteger leaves `heavy` unset while there is room in place, so a call that returns up
        // to four integers has nothing to release. Next sets the flag for every other kind.
        if (lua_isinteger(state, i)) [[likely]] {
            results.AddInteger(lua_tointeger(state, i));
        } else {
            ReadResult(results.Next(), state, i);
        }
    }
}

// The same as LuaValue::Push for a value that IsPlain, without a call of its own.
void PushPlain(lua_State* state, const LuaValue& value) {
    // Integers must be tested first, since AsNumber accepts them too and would turn 3 into 3.0.
    if (const auto integer = value.AsInteger()) return lua_pushinteger(state, *integer);
    if (const auto number = value.AsNumber()) return lua_pushnumber(state, *number);
    if (const auto flag = value.AsBoolean()) return lua_pushboolean(state, *flag);
    lua_pushnil(state);
}

void PushPlain(lua_State* state, const detail::PlainArgument& argument) {
    using Kind = detail::PlainArgument::Kind;
    if (argument.kind == Kind::Integer) [[likely]]
        return lua_pushinteger(state, argument.integer);
    if (argument.kind == Kind::Number) return lua_pushnumber(state, argument.number);
    lua_pushboolean(state, argument.flag);
}

// Calls the function of `reference` with arguments that cannot fail to be pushed. A closed machine does nothing.
template <class Argument>
void CallPlain(detail::Machine& machine, int reference, std::span<const Argument> arguments, LuaResults* results) {
    if (!detail::Entry::MayEnter(machine)) return;
    const int count = static_cast<int>(arguments.size());
    // Room for the function and its arguments: two arguments need three slots.
    detail::Entry entry(machine, count + 1, detail::Entry::Admitted{});
    lua_State* state = machine.main;
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
    for (const Argument& argument : arguments) PushPlain(state, argument);
    machine.Call(entry.Handler(), count, results ? LUA_MULTRET : 0);
    if (results) {
        // The call has consumed the function and arguments, so the results start just above the
        // handler.
        AddResults(*results, state, entry.Handler() + 1);
    } else {
        // With no results asked for, the stack is back at the handler.
        entry.Balanced();
    }
}

// Calls it with arguments of any kind. Pushing a string or an object allocates, which may run a finalizer, which may
// raise, so all of it runs under protection.
void CallProtected(detail::Machine& machine, int reference, const detail::Arguments& arguments, LuaResults* results) {
    const auto body = [&](lua_State* state) {
        detail::Reserve(state, static_cast<size_t>(arguments.count) + LUA_MINSTACK);
        lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
        arguments.push(state, arguments.arguments);
        lua_call(state, arguments.count, results ? LUA_MULTRET : 0);
        // The protected body has its own stack frame, and lua_call has removed everything pushed
        // before it, so the results start at 1.
        if (results) AddResults(*results, state, 1);
    };
    // Passed by reference, which avoids copying the closure; `body` outlives the call.
    machine.Protect(std::cref(body));
}

}  // namespace

LuaFunctionHandle::operator bool() const { return anchor && !anchor->machine->closed; }

const void* LuaFunctionHandle::Identity() const { return anchor ? anchor->identity : nullptr; }

LuaResults LuaFunctionHandle::Call(std::span<const LuaValue> arguments) const {
    LuaResults results;
    Run(arguments, &results);
    return results;
}

void LuaFunctionHandle::Invoke(std::span<const LuaValue> arguments) const { Run(arguments, nullptr); }

void LuaFunctionHandle::Run(std::span<const LuaValue> arguments, LuaResults* results) const {
    if (!anchor) return;
    // Nothing of this handle is used once the script runs. The machine lasts, since it holds itself while it is open.
    detail::Machine& machine = *anchor->machine;
    const int reference = anchor->reference;
    const int count = static_cast<int>(arguments.size());
    bool plain = true;
    // One argument of another kind sends the whole call down the protected path: (1, true) is
    // plain, (1, "a") is not. An empty list counts as plain.
    for (const LuaValue& argument : arguments) plain &= argument.IsPlain();
    if (plain) [[likely]]
        return CallPlain(machine, reference, arguments, results);

    // CallPlain makes this check itself through MayEnter. Here it has to come before Protect, so
    // that calling into a closed machine does nothing.
    if (machine.closed) return;
    // It captures nothing, so that it converts to a plain function pointer. The span travels as
    // the void pointer and stays valid because this frame lasts through the call.
    const auto push = [](lua_State* state, const void* values) {
        for (const LuaValue& argument : *static_cast<const std::span<const LuaValue>*>(values)) argument.Push(state);
    };
    CallProtected(machine, reference, {push, &arguments, count}, results);
}

void LuaFunctionHandle::Run(const detail::Arguments& arguments, LuaResults* results) const {
    // The test covers both an empty handle and a closed machine; the plain overload below tests
    // only the anchor, since CallPlain looks at the machine.
    if (*this) CallProtected(*anchor->machine, anchor->reference, arguments, results);
}

void LuaFunctionHandle::Run(std::span<const detail::PlainArgument> arguments, LuaResults* results) const {
    if (anchor) CallPlain(*anchor->machine, anchor->reference, arguments, results);
}

void LuaResults::OutOfRange() { throw std::out_of_range("LuaResults::at"); }

LuaValue& LuaResults::Spill() {
    heavy = true;
    // True just once, when the fifth result arrives: the four in place move to the list and their
    // emptied shells are destroyed. From then on `count` exceeds InPlace, and data() reads from
    // the list. The reserve of eight lets results five to eight arrive without reallocation.
    if (count == InPlace) {
        many.reserve(2 * InPlace);
        for (LuaValue& value : std::span(Few(), count)) many.push_back(std::move(value));
        for (LuaValue& value : std::span(Few(), count)) value.~LuaValue();
    }
    ++count;
    return many.emplace_back();
}

LuaValue::LuaValue(const LuaFunctionHandle& function) {
    // An empty handle, or one whose machine is closed, becomes nil.
    if (function) data.SetAnchor(function.anchor);
}

LuaFunctionHandle LuaValue::AsFunction() const {
    const auto* anchor = data.Get<AnchorPointer>();
    // Tables and instances are anchored as well, so the kind alone does not prove a function.
    return anchor && (*anchor)->isFunction ? LuaFunctionHandle(*anchor) : nullptr;
}

const void* LuaValue::Identity() const {
    const auto* anchor = data.Get<AnchorPointer>();
    return anchor ? (*anchor)->identity : nullptr;
}

bool LuaValue::RawEquals(const LuaValue& other) const {
    // Compared as integers because a double cannot tell 9007199254740992 from 9007199254740993. An
    // integer and a float meet in AsNumber below, so 1 equals 1.0. Two nils are equal because
    // every accessor is empty on both sides.
    if (AsInteger() && other.AsInteger()) return AsInteger() == other.AsInteger();
    return Identity() == other.Identity() && AsNumber() == other.AsNumber() && AsBoolean() == other.AsBoolean() &&
           AsString() == other.AsString();
}

// Fills a nil value in place, the commonest kind first.
void ReadResult(LuaValue& value, lua_State* state, int index) {
    // True only for numbers stored as integers, not for a string such as "3", so the number case
    // below sees floats alone.
    if (lua_isinteger(state, index)) return value.data.SetInteger(lua_tointeger(state, index));
    switch (lua_type(state, index)) {
        case LUA_TNONE:
        // An index past the top reads as nil too. Nothing is written, which is why the value must
        // be nil on entry.
        case LUA_TNIL:
            break;
        case LUA_TBOOLEAN:
            value.data.SetBoolean(lua_toboolean(state, index));
            break;
        case LUA_TNUMBER:
            value.data.SetNumber(lua_tonumber(state, index));
            break;
        case LUA_TSTRING:
            value.data.SetText(detail::GetBytes(state, index));
            break;
        default:
            value.data.SetAnchor(std::make_shared<const detail::Anchor>(state, index));
    }
}

LuaValue LuaValue::FromStack(lua_State* state, int index) {
    LuaValue value;
    ReadResult(value, state, index);
    return value;
}

void LuaValue::Push(lua_State* state) const {
    switch (data.kind) {
        case Kind::Nil:
            return lua_pushnil(state);
        case Kind::Boolean:
            return lua_pushboolean(state, *data.Get<bool>());
        case Kind::Integer:
            return lua_pushinteger(state, *data.Get<int64_t>());
        case Kind::Number:
            return lua_pushnumber(state, *data.Get<double>());
        case Kind::Text:
            return detail::PushString(state, *data.Get<std::string>());
        case Kind::Pusher:
            return (*data.Get<Pusher>())(state);
        case Kind::Anchor:
            break;
    }
    const AnchorPointer& anchor = *data.Get<AnchorPointer>();
    // A reference number has meaning only in the registry it came from. For a value of another
    // machine LUA_NOREF is looked up instead, which finds nothing and so pushes nil.
    lua_rawgeti(state, LUA_REGISTRYINDEX,
                anchor->machine.get() == &detail::Machine::Of(state) ? anchor->reference : LUA_NOREF);
}

void LuaValue::Storage::CopyHeavy(const Storage& other) {
    // The caller has already set `kind`, but no union member is alive yet, so the right one is
    // constructed in place rather than assigned.
    if (kind == Kind::Text) new (&heavy.text) std::string(other.heavy.text);
    if (kind == Kind::Anchor) new (&heavy.anchor) AnchorPointer(other.heavy.anchor);
    if (kind == Kind::Pusher) new (&heavy.pusher) Pusher(other.heavy.pusher);
}

void LuaValue::Storage::MoveHeavy(Storage& other) noexcept {
    // The source keeps its kind and an emptied member, which its own Reset still destroys. A
    // moved-from anchor is a null pointer under Kind::Anchor, so such a value may only be assigned
    // to or dropped.
    if (kind == Kind::Text) new (&heavy.text) std::string(std::move(other.heavy.text));
    if (kind == Kind::Anchor) new (&heavy.anchor) AnchorPointer(std::move(other.heavy.anchor));
    if (kind == Kind::Pusher) new (&heavy.pusher) Pusher(std::move(other.heavy.pusher));
}

void LuaValue::Storage::DropHeavy() noexcept {
    // `kind` is left as it was; Reset sets it to nil afterwards, without which the member would be
    // destroyed twice.
    if (kind == Kind::Text) heavy.text.~basic_string();
    if (kind == Kind::Anchor) heavy.anchor.~AnchorPointer();
    if (kind == Kind::Pusher) heavy.pusher.~Pusher();
}

void LuaValue::Read(const std::function<void(lua_State*)>& reader) const {
    const auto* anchor = data.Get<AnchorPointer>();
    // A value without an anchor, such as a number made by the host, belongs to no machine and
    // borrows the one created last. The shared pointer held here keeps the machine alive until the
    // reader is done.
    const auto machine = anchor ? (*anchor)->machine : Slot<detail::LatestMachine>().machine.lock();
    if (!machine) throw ObjectDisposedException("LuaEnvironment");
    machine->Protect([&](lua_State* state) {
        Push(state);
        reader(state);
    });
}

LuaVarargs Marshal<LuaVarargs>::Get(lua_State* s, int i) { return {ValuesFrom(s, i)}; }

int Marshal<LuaVarargs>::Push(lua_State* s, const LuaVarargs& results) {
    // A C function is assured only LUA_MINSTACK free slots, so a long list needs room made before
    // the first push.
    detail::Reserve(s, results.values.size() + LUA_MINSTACK);
    for (const LuaValue& value : results.values) value.Push(s);
    // The number of values pushed, as Lua expects from a function that returns them.
    return static_cast<int>(results.values.size());
}

LuaFunctionHandle Marshal<LuaFunctionHandle>::Get(lua_State* s, int i) {
    // Without this test a table would quietly turn into an empty handle in AsFunction.
    if (!Is(s, i)) detail::ThrowExpected(s, i, "a function");
    return LuaValue::FromStack(s, i).AsFunction();
}

}  // namespace torvane

// The Lua side of the bound classes: their tables and metatables, and the one place where a call from a script becomes
// a C++ call and a C++ exception becomes a Lua error.
#include <fmt/format.h>

#include "binding/machine.h"
#include "binding/surface.h"
#include "engine/scene/engine.h"

namespace torvane::detail {
namespace {

using Kind = MemberInfo::Kind;
using Members = std::map<std::string, MemberInfo> ClassInfo::*;

template <class T>
const T& Upvalue(lua_State* state, int number) {
    return *static_cast<const T*>(lua_touserdata(state, lua_upvalueindex(number)));
}

void PushPointer(lua_State* state, const void* pointer) { lua_pushlightuserdata(state, const_cast<void*>(pointer)); }

std::string Complaint(const MemberInfo& member, const BadArgument& error) {
    const bool hasObject = member.kind == Kind::Method || member.kind == Kind::Property;
    const bool isProperty = member.kind == Kind::Property || member.kind == Kind::StaticProperty;
    const int argument = error.index - (hasObject ? 1 : 0);
    if (isProperty) return fmt::format("{}: {}", member.qualifiedName, error.what());
    if (argument > 0) return fmt::format("{}: argument {}: {}", member.qualifiedName, argument, error.what());
    const bool isMissing = std::string_view(error.what()).starts_with("expected");
    return fmt::format("{}: {}{}", member.qualifiedName, error.what(),
                       isMissing ? " (call a method with a colon)" : "");
}

// The message starts with the caller's file and line, as Lua's own errors do, so that a log that keeps only one line
// still says where; a call from C++ has no position and gets none. An error of a script that the member called says
// where it was raised already.
[[gnu::noinline]] void PushMessage(lua_State* state, const MemberInfo& member, const std::exception& error) {
    const auto* badArgument = dynamic_cast<const BadArgument*>(&error);
    lua_settop(state, 0);
    if (!dynamic_cast<const LuaException*>(&error)) luaL_where(state, 1);
    PushString(state, badArgument ? Complaint(member, *badArgument) : error.what());
    lua_concat(state, lua_gettop(state));
}

// Lua's own errors are no std::exception, and pass.
template <class F>
int Translated(lua_State* state, const MemberInfo& member, F call) {
    try {
        return call();
    } catch (const std::exception& error) {
        PushMessage(state, member, error);
    }
    return lua_error(state);
}

bool Accepts(lua_State* state, const Overload& overload, int given) {
    int index = 0;
    return given <= overload.maxArguments &&
           std::ranges::all_of(overload.parameters, [&](const Parameter& p) { return p.accepts(state, ++index); });
}

// Without a match, the overload that fits the most leading arguments makes the complaint.
[[gnu::noinline]] const Overload& Choose(lua_State* state, const MemberInfo& member, int given) {
    const Overload* nearest = nullptr;
    ptrdiff_t nearestFit = -1;
    for (const Overload& overload : member.overloads) {
        if (given > overload.maxArguments) continue;
        int index = 0;
        const auto misfit =
            std::ranges::find_if(overload.parameters, [&](auto& p) { return !p.accepts(state, ++index); });
        if (misfit == overload.parameters.end()) return overload;
        if (const ptrdiff_t fit = misfit - overload.parameters.begin(); fit > nearestFit) {
            nearest = &overload;
            nearestFit = fit;
        }
    }
    if (nearest) return *nearest;
    if (member.overloads.empty()) throw InvalidOperationException(member.qualifiedName + " cannot be constructed");
    throw ArgumentException(member.qualifiedName + ": too many arguments");
}

int Call(lua_State* state, const MemberInfo& member) {
    return Translated(state, member, [&] {
        const int given = lua_gettop(state);
        const bool isOnly = member.overloads.size() == 1 && given <= member.overloads[0].maxArguments;
        const Overload& overload = isOnly ? member.overloads[0] : Choose(state, member, given);
        return overload.call(state, overload.callable.get());
    });
}

int CallMember(lua_State* state) { return Call(state, Upvalue<MemberInfo>(state, 1)); }

int Construct(lua_State* state) {
    if (lua_gettop(state) > 0) lua_remove(state, 1);
    return CallMember(state);
}

// Lua hands a unary operator its operand twice.
int CallUnary(lua_State* state) {
    lua_settop(state, 1);
    return CallMember(state);
}

// Values of different classes are unequal, which is no error.
int CallEquals(lua_State* state) {
    const auto& member = Upvalue<MemberInfo>(state, 1);
    if (std::ranges::any_of(member.overloads, [&](auto& each) { return Accepts(state, each, 2); }))
        return CallMember(state);
    lua_pushboolean(state, false);
    return 1;
}

int Access(lua_State* state, const MemberInfo& member, const Overload& accessor, const char* otherwise) {
    return Translated(state, member, [&] {
        if (!accessor.call) throw InvalidOperationException(member.qualifiedName + otherwise);
        return accessor.call(state, accessor.callable.get());
    });
}

// Both of these have a table of members as their first upvalue: functions, and properties as light userdata.
int Index(lua_State* state) {
    lua_settop(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;
    const auto& member = *static_cast<const MemberInfo*>(lua_touserdata(state, 2));
    return Access(state, member, member.getter, " cannot be read");
}

int NewIndex(lua_State* state) {
    lua_settop(state, 3);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        const char* name = Upvalue<ClassInfo>(state, 2).name.c_str();
        return luaL_error(state, "%s has no property '%s'", name, luaL_tolstring(state, 2, nullptr));
    }
    const auto& member = *static_cast<const MemberInfo*>(lua_touserdata(state, 4));
    lua_copy(state, 3, member.kind == Kind::Property ? 2 : 1);
    return Access(state, member, member.setter, " cannot be set");
}

// A finalizer may bring the box back to life, so it is emptied and not destroyed.
int Collect(lua_State* state) {
    if (Box* box = ToBox(state, 1)) {
        box->pointer = nullptr;
        box->owner.reset();
    }
    return 0;
}

// The last finalizer to run when the state closes. Lua calls none for the boxes that the others have made meanwhile.
int CollectRemaining(lua_State* state) {
    for (lua_pushnil(state); lua_next(state, 1); lua_pop(state, 1)) {
        if (Box* box = ToBox(state, -1)) box->owner.reset();
    }
    return 0;
}

int DefaultText(lua_State* state) {
    const Box* box = ToBox(state, 1);
    if (!box) return 0;
    const ClassInfo& info = *box->type->info;
    if (info.kind != ClassInfo::Kind::Object) {
        lua_pushfstring(state, "%s: %p", info.name.c_str(), box->pointer);
    } else {
        const Object* object = Object::Find(box->id);
        PushString(state, fmt::format("{} ({})", object ? object->Name() : "destroyed", info.name));
    }
    return 1;
}

lua_CFunction EntryPoint(std::string_view name) {
    if (name == "__eq") return CallEquals;
    return name == "__unm" || name == "__len" ? CallUnary : CallMember;
}

// Enters the members of a class and of its bases. Functions go to the table at `functions`, operators to the
// metatable, properties to the table at `properties`.
void AddMembers(lua_State* state, const Class& type, Members which, int metatable, int functions, int properties) {
    if (type.base) AddMembers(state, *type.base, which, metatable, functions, properties);
    for (const auto& [name, member] : type.info->*which) {
        const lua_CFunction entry = member.overloads.empty() ? nullptr : EntryPoint(name);
        if (entry == CallMember && member.overloads.size() == 1 && member.overloads[0].enter) {
            // Most members have one overload, which Lua then calls straight.
            PushPointer(state, member.overloads[0].callable.get());
            PushPointer(state, &member);
            lua_pushcclosure(state, member.overloads[0].enter, 2);
        } else {
            PushPointer(state, &member);
            if (entry) lua_pushcclosure(state, entry, 1);
        }
        lua_setfield(state, !entry ? properties : member.kind == Kind::Operator ? metatable : functions, name.c_str());
    }
}

// Pushes a metatable, out of scripts' reach, and the table of members that its `__index` and `__newindex` consult.
void PushMetatable(lua_State* state, const ClassInfo& info) {
    lua_newtable(state);
    PushString(state, info.name);
    lua_setfield(state, -2, "__metatable");
    lua_newtable(state);
    for (const auto& [name, function] : {std::pair("__index", &Index), std::pair("__newindex", &NewIndex)}) {
        lua_pushvalue(state, -1);
        PushPointer(state, &info);
        lua_pushcclosure(state, function, 2);
        lua_setfield(state, -3, name);
    }
}

void MakeInstanceMetatable(lua_State* state, Class& type) {
    PushMetatable(state, *type.info);
    const int members = lua_gettop(state), metatable = members - 1;
    lua_pushcfunction(state, DefaultText);
    lua_setfield(state, metatable, "__tostring");
    if (type.info->kind != ClassInfo::Kind::Value) {
        lua_pushcfunction(state, Collect);
        lua_setfield(state, metatable, "__gc");
    }
    AddMembers(state, type, &ClassInfo::instanceMembers, metatable, members, members);
    lua_pop(state, 1);
    type.metatable = luaL_ref(state, LUA_REGISTRYINDEX);
}

void PushClassTable(lua_State* state, const Class& type) {
    lua_newtable(state);
    const int table = lua_gettop(state), metatable = table + 1, properties = table + 2;
    PushMetatable(state, *type.info);
    AddMembers(state, type, &ClassInfo::staticMembers, metatable, table, properties);
    for (const auto& [name, value] : type.info->enumerators) {
        lua_pushinteger(state, value);
        lua_setfield(state, table, name.c_str());
    }
    lua_pop(state, 1);
    PushPointer(state, &type.info->constructor);
    lua_pushcclosure(state, Construct, 1);
    lua_setfield(state, metatable, "__call");
    lua_setmetatable(state, table);
}

}  // namespace

int CallWithTooMany(lua_State* state) { return Call(state, Upvalue<MemberInfo>(state, 2)); }

void PushFailure(lua_State* state, const std::exception& error) {
    PushMessage(state, Upvalue<MemberInfo>(state, 2), error);
}

void RaiseError(lua_State* state) {
    lua_error(state);
    __builtin_unreachable();  // lua_error throws, though it is not declared so
}

void InstallClasses(lua_State* state) {
    Machine& machine = Machine::Of(state);
    for (const ClassInfo& info : Slot<ScriptSurface>().Classes()) machine.classes.push_back({&info});
    for (const Class& type : machine.classes) {
        if (type.info->type) machine.classesByType[type.info->type] = &type;
    }
    for (Class& type : machine.classes) {
        if (type.info->baseType) type.base = &machine.ClassOf(*type.info->baseType);
    }

    lua_newtable(state);
    lua_newtable(state);
    lua_pushliteral(state, "v");
    lua_setfield(state, -2, "__mode");
    lua_pushcfunction(state, CollectRemaining);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    machine.instances = luaL_ref(state, LUA_REGISTRYINDEX);

    lua_pushglobaltable(state);
    for (const char* space : {"Host", "Ploxa", "System"}) {
        luaL_getsubtable(state, -1, space);
        for (Class& type : machine.classes) {
            if (type.info->space != space) continue;
            MakeInstanceMetatable(state, type);
            PushClassTable(state, type);
            // Anchored, so that no other table ever has this address.
            machine.classesByTable[lua_topointer(state, -1)] = &type;
            lua_pushvalue(state, -1);
            luaL_ref(state, LUA_REGISTRYINDEX);
            lua_setfield(state, -2, type.info->name.c_str());
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

}  // namespace torvane::detail

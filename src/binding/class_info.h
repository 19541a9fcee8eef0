// What scripts can reach, as plain data. "binding/surface.h" fills it in; a LuaEnvironment makes tables of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "binding/marshal.h"

namespace torvane {

struct Parameter {
    TypeName type;
    bool (*accepts)(lua_State*, int index);
};

// One C++ callable behind a member. For a method, a getter or a setter of instances the first parameter is the object.
struct Overload {
    int (*call)(lua_State*, const void* callable) = nullptr;
    int (*enter)(lua_State*) = nullptr;  // Lua's way into a member that it calls, if this is its only overload
    std::shared_ptr<const void> callable;
    std::span<const Parameter> parameters;
    int maxArguments = 0;
    TypeName result;                          // all null for none
    std::vector<std::string> parameterNames;  // those that scripts see, for the documents; empty where none are given
};

struct MemberInfo {
    enum class Kind { Constructor, Method, Operator, Property, Static, StaticProperty };

    Kind kind = Kind::Constructor;
    std::string qualifiedName;
    std::vector<Overload> overloads;  // tried in the order they were added
    Overload getter;
    Overload setter;
};

struct ClassInfo {
    enum class Kind { Statics, Enum, Value, Shared, Object };

    Kind kind = Kind::Statics;
    std::string space;
    std::string name;
    const std::type_info* type = nullptr;
    const std::type_info* baseType = nullptr;
    void* (*toBase)(void*) = nullptr;
    bool (*isInstance)(const Object&) = nullptr;
    const ComponentType* component = nullptr;

    MemberInfo constructor;
    std::map<std::string, MemberInfo> instanceMembers;
    std::map<std::string, MemberInfo> staticMembers;
    std::map<std::string, int64_t> enumerators;
};

}  // namespace torvane

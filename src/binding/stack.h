// The few operations on a Lua stack that the templates of "binding/marshal.h" are made of. They are functions of
// their own so that no other folder compiles Lua's headers. Indices are positive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "base/errors.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

struct lua_State;

namespace torvane {
struct ComponentType;
}

namespace torvane::detail {

// A value that does not fit its parameter. Whoever catches it knows the member, and names it.
class BadArgument : public ArgumentException {
public:
    BadArgument(int index, const std::string& problem) : ArgumentException(problem), index(index) {}
    int index;
};

[[noreturn]] void ThrowExpected(lua_State* state, int index, std::string_view expected);

// Room for that many more values.
void Reserve(lua_State* state, size_t count);

bool IsNil(lua_State* state, int index);
bool IsBoolean(lua_State* state, int index);
bool IsInteger(lua_State* state, int index);
bool IsNumber(lua_State* state, int index);
bool IsString(lua_State* state, int index);
bool IsTable(lua_State* state, int index);
bool IsFunction(lua_State* state, int index);
bool IsInstance(lua_State* state, int index, const std::type_info& type);
bool IsComponentClass(lua_State* state, int index);

bool GetBoolean(lua_State* state, int index);
int64_t GetInteger(lua_State* state, int index, int64_t min, int64_t max);
// Lua's own functions, called by their addresses, so that a parameter reads a value of Lua's integer subtype inline
// and leaves the rest to GetInteger.
extern int (*const IsIntegerSubtype)(lua_State* state, int index);
extern long long (*const ToInteger)(lua_State* state, int index, int* isNumber);
int64_t GetEnumerator(lua_State* state, int index, const std::type_info& type);
double GetNumber(lua_State* state, int index);
double GetFinite(lua_State* state, int index, double limit);
// The views are good while the value is on the stack.
std::string_view GetBytes(lua_State* state, int index);
std::string_view GetText(lua_State* state, int index);
Object& GetObject(lua_State* state, int index, const std::type_info& type);
// Of an object that may be dead.
ObjectId GetObjectId(lua_State* state, int index, const std::type_info& type);
void* GetInstance(lua_State* state, int index, const std::type_info& type);
std::shared_ptr<void> GetShared(lua_State* state, int index, const std::type_info& type);
const ComponentType& GetComponentType(lua_State* state, int index);
// Calls `item` with the stack index of each element of a sequence.
void ForEachItem(lua_State* state, int index, const std::function<void(int item)>& item);
void ForEachField(lua_State* state, int index, const std::function<void(int key, int value)>& field);

void PushNil(lua_State* state);
void PushBoolean(lua_State* state, bool value);
extern void (*const PushInteger)(lua_State* state, long long value);  // Lua's own too
void PushNumber(lua_State* state, double value);
void PushString(lua_State* state, std::string_view bytes);
void PushCFunction(lua_State* state, int (*function)(lua_State*));
void PushTable(lua_State* state, size_t items);
// Move the top value, or the top key and value, into the table below.
void SetItem(lua_State* state, size_t position);
void SetField(lua_State* state);
// Null and dead objects become nil.
void PushObject(lua_State* state, const Object* object);
// `whole` is the most derived object, which is of type `actual`; `declared` serves when that type is not bound.
void PushShared(lua_State* state, std::shared_ptr<void> owner, const std::type_info& declared, const void* whole,
                const std::type_info& actual);
// Returns the storage in which the caller constructs the value.
void* PushValue(lua_State* state, const std::type_info& type, size_t size);
// The result of the member being called, whose object is at index 1.
void PushRoutine(lua_State* state, Routine routine);

// What a member's own entry from Lua takes of Lua: the stack's height, and the closure's first upvalue.
extern int (*const StackTop)(lua_State* state);
extern void* (*const ToUserdata)(lua_State* state, int index);
extern const int FirstUpvalue;

}  // namespace torvane::detail

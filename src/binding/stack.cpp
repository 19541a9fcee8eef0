/*
 * Carries values between Lua's stack and C++ for the marshalling templates, checking types on the
 * way. A bound object travels as a userdata holding a Box: a tag, its class, and either an engine
 * object's id or a pointer, with a shared owner where there is one. The Push functions build boxes
 * through NewBox; for engine and shared objects PushUnique first looks in the machine's instances
 * table, so that a remembered object comes back as the same box. The Get functions check a value
 * before they convert it and throw BadArgument with its stack index when it does not fit.
 */
#include "binding/stack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "base/text.h"
#include "binding/machine.h"
#include "binding/script_routine.h"

namespace torvane::detail {
namespace {

// The address of this constant marks a userdata as a Box; its value is not read.
constexpr char BoxTag = 0;
// A table with holes can claim any length; this is far beyond any list that a member takes.
constexpr size_t MaxSequenceLength = 1 << 24;

// Goes from the most specific answer down. Without the first two tests a bound object would be
// reported as "a userdata" and a class as "a table". A missing argument reads "nil", like a nil
// that was passed.
std::string Found(lua_State* state, int index) {
    if (const Box* box = ToBox(state, index)) return "a " + box->type->info->name;
    if (const Class* type = ToClass(state, index)) return "the class " + type->info->name;
    return lua_isnoneornil(state, index) ? "nil" : std::string("a ") + luaL_typename(state, index);
}

[[noreturn, gnu::noinline]] void ThrowNotInstance(lua_State* state, int index, const std::type_info& type) {
    ThrowExpected(state, index, "a " + Machine::Of(state).ClassOf(type).info->name);
}

// With the complaint out of line, a call that passes keeps no more than the box in its registers.
Box& CheckBox(lua_State* state, int index, const std::type_info& type) {
    Box* box = ToBox(state, index);
    if (!box) [[unlikely]]
        ThrowNotInstance(state, index, type);
    // Comparing type_info addresses settles an exact match without a look at the bases;
    // DerivesFrom then admits boxes of derived classes.
    if (box->type->info->type != &type && !box->type->DerivesFrom(type)) [[unlikely]]
        ThrowNotInstance(state, index, type);
    return *box;
}

[[noreturn]] void ThrowDestroyed(const Box& box, int index) {
    throw BadArgument(index, "the " + box.type->info->name + " has been destroyed");
}

// Out of line, like the other complaints, so that a call that passes pays nothing for it.
[[noreturn, gnu::noinline]] void ThrowNoInteger(lua_State* state, int index, int64_t min, int64_t max) {
    // The string "5" ends here as well, since it is no number to IsNumber. A number gets its value
    // into the message: 300 for a range of 0 to 255 reads "expected an integer from 0 to 255, got
    // 300".
    if (!IsNumber(state, index)) ThrowExpected(state, index, "an integer");
    const char* given = luaL_tolstring(state, index, nullptr);
    throw BadArgument(index, fmt::format("expected an integer from {} to {}, got {}", min, max, given));
}

Box& NewBox(lua_State* state, const Class& type, size_t extraBytes) {
    // Lua owns the memory, so the Box is constructed in place, with `extraBytes` behind it in the
    // same block. The metatable follows once the Box is complete, so that no metamethod can meet
    // raw memory.
    Box* box = new (lua_newuserdata(state, sizeof(Box) + extraBytes)) Box{&BoxTag, &type};
    lua_rawgeti(state, LUA_REGISTRYINDEX, type.metatable);
    lua_setmetatable(state, -2);
    return *box;
}

// Pushes the box that stands for `key` if there is one that `fits`, and otherwise a new one, which is remembered.
template <class Fits, class Fill>
void PushUnique(lua_State* state, lua_Integer key, Fits fits, Fill fill) {
    // At most three values are held at once by the steps here: the instances table, the box, and
    // its metatable or the copy to be stored.
    Reserve(state, 4);
    lua_rawgeti(state, LUA_REGISTRYINDEX, Machine::Of(state).instances);
    // The nil test comes first, so `fits` sees nothing but a real box. One that no longer fits is
    // popped like the nil and replaced under the same key.
    if (lua_rawgeti(state, -1, key) == LUA_TNIL || !fits(*static_cast<Box*>(lua_touserdata(state, -1)))) {
        lua_pop(state, 1);
        fill();
        lua_pushvalue(state, -1);
        lua_rawseti(state, -3, key);
    }
    // The table lies below the box on both paths; removing it leaves the box as the one new value.
    lua_remove(state, -2);
}

const Class& NearestClass(Machine& machine, const Object& object) {
    // `nearest` refers to the entry in the map, so the choice below is remembered and the search
    // runs once for a type that finds a match.
    const Class*& nearest = machine.classesByType[&typeid(object)];
    if (nearest) return *nearest;
    for (const Class& type : machine.classes) {
        if (!type.info->isInstance || !type.info->isInstance(object)) continue;
        // A candidate gives way to any class derived from it, whatever the order of the list. For
        // an unbound subclass of RectTransform, Object, Component and Transform match too, but
        // RectTransform wins.
        if (!nearest || type.DerivesFrom(*nearest->info->type)) nearest = &type;
    }
    return machine.ClassOf(typeid(object));
}

// An error in an element is reported as an error in the argument that holds it.
template <class F>
void ReadElement(int argument, std::string_view what, F read) {
    try {
        read();
    } catch (const BadArgument& error) {
        // The inner index is that of a temporary on the stack and would mean nothing to the
        // caller, so the argument's index replaces it. Nested tables stack their prefixes, as in
        // "in a field: in an item: expected a number, got nil".
        throw BadArgument(argument, fmt::format("in {}: {}", what, error.what()));
    }
}

}  // namespace

Box* ToBox(lua_State* state, int index) {
    auto* box = static_cast<Box*>(lua_touserdata(state, index));
    // The length is tested before the tag is read, so a smaller userdata is not read past its end.
    // A light userdata has length 0 and fails there too.
    return box && lua_rawlen(state, index) >= sizeof(Box) && box->tag == &BoxTag ? box : nullptr;
}

const Class* ToClass(lua_State* state, int index) {
    const auto& tables = Machine::Of(state).classesByTable;
    // A class is recognised by the address of its Lua table, so other kinds of value are turned
    // away before the lookup.
    const auto found = lua_istable(state, index) ? tables.find(lua_topointer(state, index)) : tables.end();
    return found == tables.end() ? nullptr : found->second;
}

void ThrowExpected(lua_State* state, int index, std::string_view expected) {
    throw BadArgument(index, fmt::format("expected {}, got {}", expected, Found(state, index)));
}

void Reserve(lua_State* state, size_t count) {
    // The first test guards the cast: with a 32-bit int, a count of 2^32 + 1 would turn into 1 and
    // be granted.
    if (count > LUAI_MAXSTACK || !lua_checkstack(state, static_cast<int>(count))) throw LuaException("stack overflow");
}

bool IsNil(lua_State* state, int index) { return lua_isnoneornil(state, index); }
bool IsBoolean(lua_State* state, int index) { return lua_isboolean(state, index); }
// lua_isnumber would also accept a string such as "10", and lua_isstring a number; comparing the
// type keeps the two apart.
bool IsNumber(lua_State* state, int index) { return lua_type(state, index) == LUA_TNUMBER; }
bool IsString(lua_State* state, int index) { return lua_type(state, index) == LUA_TSTRING; }
bool IsTable(lua_State* state, int index) { return lua_istable(state, index); }
bool IsFunction(lua_State* state, int index) { return lua_isfunction(state, index); }

bool IsInteger(lua_State* state, int index) {
    int whole = 0;
    lua_tointegerx(state, index, &whole);
    // lua_tointegerx sets `whole` for 3, 3.0 and the string "3" alike; IsNumber drops the string.
    return whole && IsNumber(state, index);
}

bool IsInstance(lua_State* state, int index, const std::type_info& type) {
    const Box* box = ToBox(state, index);
    return box && box->type->DerivesFrom(type);
}

bool IsComponentClass(lua_State* state, int index) {
    const Class* type = ToClass(state, index);
    return type && type->info->component;
}

bool GetBoolean(lua_State* state, int index) {
    // lua_toboolean accepts any value and even takes 0 for true, so the type is checked first.
    if (!IsBoolean(state, index)) ThrowExpected(state, index, "a boolean");
    return lua_toboolean(state, index);
}

int64_t GetInteger(lua_State* state, int index, int64_t min, int64_t max) {
    int whole = 0;
    const int64_t value = lua_tointegerx(state, index, &whole);
    if (!whole || value < min || value > max || !IsNumber(state, index)) ThrowNoInteger(state, index, min, max);
    return value;
}

// The header's extern declarations give these constants external linkage, which const alone would
// deny them. The pointer types also make the build fail if lua_Integer is not long long.
int (*const IsIntegerSubtype)(lua_State*, int) = lua_isinteger;
long long (*const ToInteger)(lua_State*, int, int*) = lua_tointegerx;

int64_t GetEnumerator(lua_State* state, int index, const std::type_info& type) {
    const int64_t value = GetInteger(state, index, INT64_MIN, INT64_MAX);
    const ClassInfo& info = *Machine::Of(state).ClassOf(type).info;
    // The value must equal a named enumerator, so a combination such as 1 | 2 is refused unless 3
    // has a name of its own.
    if (std::ranges::any_of(info.enumerators, [&](const auto& named) { return named.second == value; })) return value;
    throw BadArgument(index, fmt::format("{} is no {}", value, info.name));
}

double GetNumber(lua_State* state, int index) {
    if (!IsNumber(state, index)) ThrowExpected(state, index, "a number");
    return lua_tonumber(state, index);
}

double GetFinite(lua_State* state, int index, double limit) {
    const double value = GetNumber(state, index);
    // Written so that NaN fails, as it does in every comparison. Infinity fails against a finite
    // limit, and so does a finite value beyond it.
    if (std::abs(value) <= limit) return value;
    throw BadArgument(index, fmt::format("expected a finite number, got {}", value));
}

std::string_view GetBytes(lua_State* state, int index) {
    // lua_tolstring would turn a number into a string in its stack slot, which upsets lua_next
    // when the slot is a key; the check rules that out.
    if (!IsString(state, index)) ThrowExpected(state, index, "a string");
    size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    return {bytes, length};
}

std::string_view GetText(lua_State* state, int index) {
    const std::string_view text = GetBytes(state, index);
    if (!IsValidUtf8(text)) throw BadArgument(index, "the text is not valid UTF-8");
    return text;
}

Object& GetObject(lua_State* state, int index, const std::type_info& type) {
    const Box& box = CheckBox(state, index, type);
    // The box keeps an id and not a pointer, so an object destroyed since the script got it is
    // noticed here.
    Object* object = Object::Find(box.id);
    if (!object) ThrowDestroyed(box, index);
    return *object;
}

ObjectId GetObjectId(lua_State* state, int index, const std::type_info& type) {
    return CheckBox(state, index, type).id;
}

void* GetInstance(lua_State* state, int index, const std::type_info& type) {
    const Box* exact = ToBox(state, index);
    if (exact && exact->type->info->type == &type && exact->pointer) [[likely]]
        return exact->pointer;
    const Box& box = CheckBox(state, index, type);
    void* pointer = box.pointer;
    if (!pointer) ThrowDestroyed(box, index);
    // A base part may lie at another address than the whole object, so the pointer is converted
    // one class at a time: two steps from C through B to A. CheckBox has shown that `type` is on
    // this path, so the loop ends.
    for (const Class* step = box.type; step->info->type != &type; step = step->base)
        pointer = step->info->toBase(pointer);
    return pointer;
}

std::shared_ptr<void> GetShared(lua_State* state, int index, const std::type_info& type) {
    void* pointer = GetInstance(state, index, type);
    const Box& box = *ToBox(state, index);
    if (!box.owner) throw BadArgument(index, "a copy of a " + box.type->info->name + " cannot be shared");
    // Shares the box's ownership while pointing at the part that GetInstance found. Values from
    // PushValue live in Lua's memory and have no owner, hence the refusal above.
    return {box.owner, pointer};
}

const ComponentType& GetComponentType(lua_State* state, int index) {
    if (!IsComponentClass(state, index)) ThrowExpected(state, index, "the class of a component");
    return *ToClass(state, index)->info->component;
}

void ForEachItem(lua_State* state, int index, const std::function<void(int item)>& item) {
    if (!IsTable(state, index)) ThrowExpected(state, index, "a sequence");
    const size_t length = lua_rawlen(state, index);
    if (length > MaxSequenceLength) throw BadArgument(index, "the sequence is too long");
    Reserve(state, 4);
    // The callback must leave the stack as it found it, since the pop is meant for the element.
    for (size_t position = 1; position <= length; ++position) {
        lua_rawgeti(state, index, static_cast<lua_Integer>(position));
        ReadElement(index, "an item", [&] { item(lua_gettop(state)); });
        lua_pop(state, 1);
    }
}

void ForEachField(lua_State* state, int index, const std::function<void(int key, int value)>& field) {
    if (!IsTable(state, index)) ThrowExpected(state, index, "a table");
    Reserve(state, 4);
    // lua_next needs the previous key on top, so the loop pops just the value. The callback must
    // neither change the key nor leave anything behind.
    for (lua_pushnil(state); lua_next(state, index); lua_pop(state, 1)) {
        ReadElement(index, "a field", [&] { field(lua_gettop(state) - 1, lua_gettop(state)); });
    }
}

void PushNil(lua_State* state) { lua_pushnil(state); }
void PushBoolean(lua_State* state, bool value) { lua_pushboolean(state, value); }
void (*const PushInteger)(lua_State*, long long) = lua_pushinteger;
int (*const StackTop)(lua_State*) = lua_gettop;
void* (*const ToUserdata)(lua_State*, int) = lua_touserdata;
// lua_upvalueindex is a macro, so its result is stored for callers that do not see Lua's headers.
const int FirstUpvalue = lua_upvalueindex(1);
void PushNumber(lua_State* state, double value) { lua_pushnumber(state, value); }
void PushString(lua_State* state, std::string_view bytes) { lua_pushlstring(state, bytes.data(), bytes.size()); }
void PushCFunction(lua_State* state, int (*function)(lua_State*)) { lua_pushcfunction(state, function); }
void SetItem(lua_State* state, size_t position) { lua_rawseti(state, -2, static_cast<lua_Integer>(position)); }
void SetField(lua_State* state) { lua_rawset(state, -3); }

void PushTable(lua_State* state, size_t items) {
    Reserve(state, 4);
    lua_createtable(state, static_cast<int>(items), 0);
}

// Engine objects are remembered under their negated instance ids, shared objects under their addresses.
void PushObject(lua_State* state, const Object* object) {
    if (!IsAlive(object)) return lua_pushnil(state);
    const ObjectId id = object->Id();
    PushUnique(
        state, -lua_Integer{id.generation}, [](const Box&) { return true; },
        [&] {
            // The box of an asset shares its ownership and keeps it alive; other engine objects
            // are held by id alone.
            const auto* asset = dynamic_cast<const Asset*>(object);
            auto owner = asset ? std::const_pointer_cast<Asset>(asset->shared_from_this()) : nullptr;
            Box& box = NewBox(state, NearestClass(Machine::Of(state), *object), 0);
            box.id = id;
            box.owner = std::move(owner);
        });
}

void PushShared(lua_State* state, std::shared_ptr<void> owner, const std::type_info& declared, const void* whole,
                const std::type_info& actual) {
    const Machine& machine = Machine::Of(state);
    const Class* exact = machine.FindClass(actual);
    const Class& type = exact ? *exact : machine.ClassOf(declared);
    if (type.info->kind != ClassInfo::Kind::Shared)
        throw InvalidOperationException(type.info->name + " is a value type");

    // An object and its first member have one address, so the class is compared too.
    const auto fits = [&](const Box& box) { return box.pointer && box.type->DerivesFrom(*type.info->type); };
    PushUnique(state, reinterpret_cast<lua_Integer>(whole), fits, [&] {
        Box& box = NewBox(state, type, 0);
        // The pointer has to match the box's class: `whole` for the bound actual type, otherwise
        // the owner's pointer, which is of the declared type.
        box.pointer = exact ? const_cast<void*>(whole) : owner.get();
        box.owner = std::move(owner);
    });
}

void* PushValue(lua_State* state, const std::type_info& type, size_t size) {
    Box& box = NewBox(state, Machine::Of(state).ClassOf(type), size);
    // The value sits directly behind the Box. The caller has to construct it before the box is
    // used in any other way.
    return box.pointer = &box + 1;
}

void PushRoutine(lua_State* state, Routine routine) {
    // A component is passed on by id, so that the routine runs on it; another object lends its
    // owner, which keeps it alive meanwhile. Without a box at index 1 both stay empty, and Start
    // falls back on its host.
    const Box* self = ToBox(state, 1);
    const Ref<Component> subject = self && self->type->info->component ? Ref<Component>::FromId(self->id) : nullptr;
    Marshal<std::shared_ptr<ScriptRoutine>>::Push(
        state, std::make_shared<ScriptRoutine>(std::move(routine), subject, self ? self->owner : nullptr));
}

}  // namespace torvane::detail

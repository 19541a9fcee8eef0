// How C++ types cross to Lua and back. As a parameter of a bound member:
//
//   bool, integers, enumerations    the same; an integer must be whole and in range
//   float, double                   a finite number (AnyNumber takes any)
//   std::string, std::string_view   a string that is valid UTF-8
//   Bytes, ByteView                 any string
//   std::optional<T>                a T, nil or nothing
//   std::vector<T>, std::map<K, V>  a sequence, a table
//   T&                              an instance of the bound class T; an engine object must be alive
//   T*, std::shared_ptr<T>          the same, or nil
//   Ref<T>                          an engine object, alive or not, or nil
//   const ComponentType&            the class of a component, such as Ploxa.Image
//   LuaFunctionHandle, Action<...>, std::function<...>    a function, or nil
//   LuaValue, LuaVarargs            anything
//
// Results go the same ways. A std::pair or std::tuple is several results, which is how out values are returned; a span
// or array is a sequence; a Routine is an object that a script can start or wait on. A bound class that is no engine
// object is returned by value, which copies it, or as a std::shared_ptr, which keeps its identity.
#pragma once

#include <concepts>
#include <limits>
#include <map>
#include <new>
#include <tuple>
#include <utility>

#include "base/action.h"
#include "base/bytes.h"
#include "binding/lua_value.h"
#include "binding/stack.h"
#include "engine/scene/object.h"

namespace torvane {

// Hands scripts an object that outlives every virtual machine, such as a slot, without sharing its ownership.
template <class T>
std::shared_ptr<T> Unowned(T& object) {
    // The aliasing constructor with an empty owner gives a pointer that is not null but has no
    // control block, so dropping the last copy deletes nothing. The object must therefore outlive
    // each copy.
    return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

// An action as a script sees it: it can be called, and `+` and `-` give a copy with a handler more or less.
class ScriptAction {
public:
    virtual ~ScriptAction() = default;
    virtual void Invoke(const LuaVarargs& arguments) const = 0;
    virtual LuaValue Combined(const LuaValue& handler, bool add) const = 0;
};

// What a parameter or result is called in an error message or a listing: a word, or a bound class.
struct TypeName {
    const char* word = nullptr;
    const std::type_info* boundClass = nullptr;
    bool nullable = false;

    // Returns a changed copy, so the name of the plain type stays as it is and MarshalOrNil can
    // build its own at compile time.
    constexpr TypeName OrNil() const { return {word, boundClass, true}; }
};

template <class T>
concept EngineObject = std::derived_from<std::remove_cv_t<T>, Object>;

// Each case has `name`, `Is` (for choosing an overload), `Get` and `Push`. This one serves the bound classes.
template <class T>
struct Marshal {
    static_assert(std::is_class_v<T>, "this type cannot cross to Lua");
    static constexpr TypeName name{nullptr, &typeid(T)};

    static bool Is(lua_State* s, int i) { return detail::IsInstance(s, i, typeid(T)); }
    static T& Get(lua_State* s, int i) {
        if constexpr (EngineObject<T>) {
            // The cast is unchecked; it relies on GetObject having compared the value with
            // typeid(T).
            return static_cast<T&>(detail::GetObject(s, i, typeid(T)));
        } else {
            return *static_cast<T*>(detail::GetInstance(s, i, typeid(T)));
        }
    }
    template <class V>
    static void Push(lua_State* s, V&& value) {
        // There are three ways in. An engine object is pushed by address and not copied. A
        // trivially destructible value is built in place inside the userdata, and any other value
        // moves into a std::shared_ptr, whose deleter runs its destructor.
        if constexpr (EngineObject<T>) {
            detail::PushObject(s, &value);
        } else if constexpr (std::is_trivially_destructible_v<T>) {
            // The value sits in memory that Lua allocated, behind the Box, so it may not ask for
            // more than pointer alignment: with 8-byte pointers a type aligned to 8 passes and one
            // aligned to 16 does not compile.
            static_assert(alignof(T) <= alignof(void*));
            new (detail::PushValue(s, typeid(T), sizeof(T))) T(std::forward<V>(value));
        } else {
            Marshal<std::shared_ptr<T>>::Push(s, std::make_shared<T>(std::forward<V>(value)));
        }
    }
};

// Strips references and const from a parameter or result type, so that `const int&` finds the case
// for int, and an array such as a string literal the one for its pointer.
template <class T>
using MarshalOf = Marshal<std::decay_t<T>>;

template <>
struct Marshal<bool> {
    static constexpr TypeName name{"boolean"};
    static constexpr auto Is = detail::IsBoolean;
    static constexpr auto Get = detail::GetBoolean;
    static constexpr auto Push = detail::PushBoolean;
};

// Covers the integer types but not bool, whose full specialization above is preferred.
template <std::integral T>
struct Marshal<T> {
    static constexpr TypeName name{"integer"};
    static constexpr auto Is = detail::IsInteger;
    static T Get(lua_State* s, int i) {
        constexpr int64_t min = std::numeric_limits<T>::min();
        // Lua integers are signed 64-bit, so the upper bound is cut to what they can hold. For
        // uint8_t the range is 0 to 255; for uint64_t it is 0 to 9223372036854775807. The minimum
        // is compared as uint64_t only for the two maxima, which are never negative.
        constexpr auto max = static_cast<int64_t>(
            std::min<uint64_t>(std::numeric_limits<T>::max(), std::numeric_limits<int64_t>::max()));
        // The short path is for values that are already Lua integers and in range. Whatever else
        // comes in goes on to GetInteger with the same bounds: 300 for a uint8_t fails the range
        // test here and is passed on with 0 and 255.
        if (detail::IsIntegerSubtype(s, i)) [[likely]] {
            const int64_t value = detail::ToInteger(s, i, nullptr);
            if (value >= min && value <= max) [[likely]]
                return static_cast<T>(value);
        }
        return static_cast<T>(detail::GetInteger(s, i, min, max));
    }
    static void Push(lua_State* s, T value) { detail::PushInteger(s, static_cast<int64_t>(value)); }
};

template <std::floating_point T>
struct Marshal<T> {
    static constexpr TypeName name{"number"};
    static constexpr auto Is = detail::IsNumber;
    // The largest T goes along as the limit, because a double such as 1e300 is finite but does not
    // fit a float, and the cast must not be reached with it.
    static T Get(lua_State* s, int i) { return static_cast<T>(detail::GetFinite(s, i, std::numeric_limits<T>::max())); }
    static constexpr auto Push = detail::PushNumber;
};

template <>
struct Marshal<AnyNumber> : Marshal<double> {
    // Takes the name, `Is` and `Push` of double; only the check for a finite number is dropped, so
    // infinities and NaN get through.
    static AnyNumber Get(lua_State* s, int i) { return {detail::GetNumber(s, i)}; }
};

template <class T>
    requires std::is_enum_v<T>
struct Marshal<T> {
    // Both parts are set: the word tells that a script passes an integer, the type tells which
    // enumeration it belongs to.
    static constexpr TypeName name{"integer", &typeid(T)};
    static constexpr auto Is = detail::IsInteger;
    // `Is` accepts an integer whatever its value, so overloads cannot be told apart by enumerator.
    // The enumeration itself matters only here, where its type goes to GetEnumerator.
    static T Get(lua_State* s, int i) { return static_cast<T>(detail::GetEnumerator(s, i, typeid(T))); }
    static void Push(lua_State* s, T value) { detail::PushInteger(s, static_cast<int64_t>(value)); }
};

template <>
struct Marshal<std::string_view> {
    static constexpr TypeName name{"string"};
    static constexpr auto Is = detail::IsString;
    static constexpr auto Get = detail::GetText;
    static constexpr auto Push = detail::PushString;
};

template <>
struct Marshal<std::string> : Marshal<std::string_view> {
    // Copies the text, so the result does not depend on the Lua string staying alive, as the view
    // of the base case does.
    static std::string Get(lua_State* s, int i) { return std::string(detail::GetText(s, i)); }
};

// Serves string literals as results, whose array type decays to this. `Get` is inherited and still
// gives a std::string_view.
template <>
struct Marshal<const char*> : Marshal<std::string_view> {};

template <>
struct Marshal<ByteView> {
    static constexpr TypeName name{"bytes"};
    static constexpr auto Is = detail::IsString;
    static ByteView Get(lua_State* s, int i) { return AsBytes(detail::GetBytes(s, i)); }
    static void Push(lua_State* s, ByteView value) { detail::PushString(s, AsText(value)); }
};

template <>
struct Marshal<Bytes> : Marshal<ByteView> {
    // Makes its own copy, where the ByteView case only refers to the bytes of the Lua string.
    static Bytes Get(lua_State* s, int i) { return ToBytes(detail::GetBytes(s, i)); }
};

// The part that is common to everything that also takes nil.
template <class T>
struct MarshalOrNil {
    // Holds what optional values, pointers and references share. The derived cases add `Get` and
    // `Push`, where each has its own form of "nothing".
    static constexpr TypeName name = Marshal<T>::name.OrNil();
    static bool Is(lua_State* s, int i) { return detail::IsNil(s, i) || Marshal<T>::Is(s, i); }
};

template <class T>
struct Marshal<std::optional<T>> : MarshalOrNil<T> {
    static std::optional<T> Get(lua_State* s, int i) {
        // Nil is settled before Marshal<T> sees the value, so a T that is present but of the wrong
        // type is still an error and does not turn into an empty optional.
        if (detail::IsNil(s, i)) return std::nullopt;
        return Marshal<T>::Get(s, i);
    }
    static void Push(lua_State* s, const std::optional<T>& value) {
        if (!value) return detail::PushNil(s);
        Marshal<T>::Push(s, *value);
    }
};

// The const is removed for the base, since the name and the check belong to the plain class;
// `const T*` and `T*` accept the same values.
template <class T>
struct Marshal<T*> : MarshalOrNil<std::remove_const_t<T>> {
    // The pointer is borrowed from the script's value and shares no ownership. A parameter that is
    // to be kept after the call needs the std::shared_ptr or Ref case.
    static T* Get(lua_State* s, int i) { return detail::IsNil(s, i) ? nullptr : &MarshalOf<T>::Get(s, i); }
    static void Push(lua_State* s, T* object) {
        static_assert(EngineObject<T>, "return a std::shared_ptr, so that the script's value cannot dangle");
        detail::PushObject(s, object);
    }
};

template <class T>
struct Marshal<Ref<T>> : MarshalOrNil<T> {
    static Ref<T> Get(lua_State* s, int i) {
        // Takes the id and not the object, which is why an engine object that has been destroyed
        // is accepted here, while `T&` refuses it.
        return detail::IsNil(s, i) ? Ref<T>() : Ref<T>::FromId(detail::GetObjectId(s, i, typeid(T)));
    }
    static void Push(lua_State* s, Ref<T> object) { detail::PushObject(s, object.Get()); }
};

template <class T>
struct Marshal<std::shared_ptr<T>> : MarshalOrNil<std::remove_const_t<T>> {
    static std::shared_ptr<T> Get(lua_State* s, int i) {
        if (detail::IsNil(s, i)) return nullptr;
        if constexpr (EngineObject<T>) {
            // An engine object carries its own control block, so shared_from_this joins the
            // existing owners. Building a new std::shared_ptr from the address would lead to a
            // second delete.
            return std::static_pointer_cast<T>(MarshalOf<T>::Get(s, i).shared_from_this());
        } else {
            return std::static_pointer_cast<T>(detail::GetShared(s, i, typeid(T)));
        }
    }
    static void Push(lua_State* s, const std::shared_ptr<T>& value) {
        if (!value) return detail::PushNil(s);
        T& object = *value;
        if constexpr (EngineObject<T>) {
            detail::PushObject(s, &object);
        } else {
            const void* whole = &object;
            // Finds the address of the complete object, so that one object seen through different
            // bases stays one Lua value. If an object at 0x1000 has a second base at offset 16, a
            // pointer to that base is 0x1010, yet `whole` is 0x1000 for both. A class that is not
            // polymorphic has no such lookup and uses its plain address.
            if constexpr (std::is_polymorphic_v<T>) whole = dynamic_cast<const void*>(&object);
            // Both types go along: typeid(T) is the one the pointer was declared with, and
            // typeid(object) is the dynamic one, which may be a class derived from T.
            detail::PushShared(s, std::const_pointer_cast<std::remove_const_t<T>>(value), typeid(T), whole,
                               typeid(object));
        }
    }
};

template <>
struct Marshal<ComponentType> {
    static constexpr TypeName name{"component class"};
    static constexpr auto Is = detail::IsComponentClass;
    static constexpr auto Get = detail::GetComponentType;
};

struct MarshalSequence {
    static constexpr TypeName name{"sequence"};
    static constexpr auto Is = detail::IsTable;
    template <class Range>
    static void Push(lua_State* s, const Range& items) {
        detail::PushTable(s, items.size());
        size_t position = 0;
        for (const auto& item : items) {
            Marshal<typename Range::value_type>::Push(s, item);
            // Positions count from 1, as Lua sequences do: the counter starts at 0 and is raised
            // before use, so three items land at 1, 2 and 3.
            detail::SetItem(s, ++position);
        }
    }
};

template <class T>
struct Marshal<std::vector<T>> : MarshalSequence {
    static std::vector<T> Get(lua_State* s, int i) {
        std::vector<T> items;
        // The callback gets a stack index, not a value, so each element passes through the full
        // check of its own type. One bad element throws, and the partly filled vector is dropped.
        detail::ForEachItem(s, i, [&](int item) { items.push_back(Marshal<T>::Get(s, item)); });
        return items;
    }
};

// There is no `Get`, since a span owns no elements and nothing would hold the converted ones; it
// works as a result only.
template <class T>
struct Marshal<std::span<T>> : MarshalSequence {};

template <class T, size_t N>
struct Marshal<std::array<T, N>> : MarshalSequence {};

template <class K, class V, class Less>
struct Marshal<std::map<K, V, Less>> {
    static constexpr TypeName name{"table"};
    static constexpr auto Is = detail::IsTable;
    static std::map<K, V, Less> Get(lua_State* s, int i) {
        std::map<K, V, Less> map;
        // emplace keeps the first entry when two Lua keys convert to equal K, as when two close
        // doubles become the same float. Which one comes first depends on the order of the
        // traversal.
        detail::ForEachField(s, i, [&](int k, int v) { map.emplace(Marshal<K>::Get(s, k), Marshal<V>::Get(s, v)); });
        return map;
    }
    static void Push(lua_State* s, const std::map<K, V, Less>& map) {
        detail::PushTable(s, 0);
        for (const auto& [key, value] : map) {
            Marshal<K>::Push(s, key);
            Marshal<V>::Push(s, value);
            detail::SetField(s);
        }
    }
};

// The cases that are more than one result have a `Push` that returns how many.
struct MarshalResults {
    static constexpr TypeName name{"several"};
    template <class Tuple>
    static int Push(lua_State* s, const Tuple& results) {
        detail::Reserve(s, std::tuple_size_v<Tuple>);
        // The fold over the comma runs from left to right, so the first member of the tuple is the
        // first result in Lua. A pair reserves two slots, pushes two values and returns 2.
        std::apply([s](const auto&... each) { (MarshalOf<decltype(each)>::Push(s, each), ...); }, results);
        return std::tuple_size_v<Tuple>;
    }
};

template <class... T>
struct Marshal<std::tuple<T...>> : MarshalResults {};

template <class A, class B>
struct Marshal<std::pair<A, B>> : MarshalResults {};

template <>
struct Marshal<LuaValue> {
    static constexpr TypeName name{"any"};
    // Accepts whatever is there, nil included, so this parameter never rules an overload out.
    static bool Is(lua_State*, int) { return true; }
    static constexpr auto Get = LuaValue::FromStack;
    static void Push(lua_State* s, const LuaValue& value) { value.Push(s); }
};

template <>
struct Marshal<LuaVarargs> {
    static constexpr TypeName name{"..."};
    static bool Is(lua_State*, int) { return true; }
    static LuaVarargs Get(lua_State* s, int i);
    static int Push(lua_State* s, const LuaVarargs& results);
};

template <>
struct Marshal<LuaFunctionHandle> {
    static constexpr TypeName name{"function", nullptr, true};
    // Nil counts as a match and becomes an empty handle, so code that receives one must test it
    // before calling.
    static bool Is(lua_State* s, int i) { return detail::IsNil(s, i) || detail::IsFunction(s, i); }
    static LuaFunctionHandle Get(lua_State* s, int i);
    static void Push(lua_State* s, const LuaFunctionHandle& function) { LuaValue(function).Push(s); }
};

template <>
struct Marshal<int (*)(lua_State*)> {
    static constexpr auto Push = detail::PushCFunction;
};

template <class R, class... Args>
struct Marshal<std::function<R(Args...)>> : Marshal<LuaFunctionHandle> {
    static std::function<R(Args...)> Get(lua_State* s, int i) {
        LuaFunctionHandle function = Marshal<LuaFunctionHandle>::Get(s, i);
        if (!function) return nullptr;
        // The handle is captured by value, so the Lua function stays referenced for as long as a
        // copy of the std::function exists.
        return [function](Args... arguments) -> R {
            if constexpr (std::is_void_v<R>) {
                function.Send(arguments...);
            } else {
                const LuaResults results = function(arguments...);
                // Only the first result counts. If the function returns nothing, an empty LuaValue
                // stands in for it, so `std::optional<int>` gives an empty optional while a plain
                // `int` fails in the conversion.
                return (results.empty() ? LuaValue() : results[0]).template As<R>();
            }
        };
    }
};

// An action with one handler, which calls the Lua function; an empty one for an empty handle.
template <class... Args>
Action<Args...> ToAction(const LuaFunctionHandle& function) {
    if (!function) return nullptr;
    // Two lambdas cannot be compared, so the identity of the Lua function goes with the handler.
    // `-=` in Combined depends on it, because the script's function is wrapped anew each time.
    return {[function](Args... arguments) { function.Send(arguments...); }, function.Identity()};
}

template <class... Args>
struct Marshal<Action<Args...>> {
    // Holds a copy of the action behind the ScriptAction interface, which hides the signature from
    // Lua. Being a class of its own for each signature, it also lets `Get` recognize the right
    // one.
    struct Boxed final : ScriptAction {
        explicit Boxed(Action<Args...> action) : action(std::move(action)) {}

        void Invoke(const LuaVarargs& arguments) const override {
            LuaValues values = arguments.values;
            // Makes the number of values fit the signature: with two parameters, a call with one
            // value gets an empty second one, and the third of three is dropped. Without this,
            // values[I] could read past the end.
            values.resize(sizeof...(Args));
            [&]<size_t... I>(std::index_sequence<I...>) {
                // Engine objects keep their reference type, since they cannot be copied into an
                // argument. Other parameters are converted to decayed values, so `const
                // std::string&` binds to a temporary std::string that lives until the call is
                // over.
                action(values[I]
                           .template As<std::conditional_t<EngineObject<std::remove_reference_t<Args>>, Args,
                                                           std::decay_t<Args>>>()...);
            }(std::index_sequence_for<Args...>());
        }
        LuaValue Combined(const LuaValue& handler, bool add) const override {
            // Works on a copy, so the action that the script holds keeps its handlers; the script
            // has to assign the result. Taking off the last handler leaves an empty action, which
            // is pushed as nil.
            Action<Args...> copy = action;
            const auto other = handler.As<Action<Args...>>();
            return add ? copy += other : copy -= other;
        }

        Action<Args...> action;
    };

    static constexpr TypeName name = Marshal<LuaFunctionHandle>::name;
    static bool Is(lua_State* s, int i) {
        return Marshal<LuaFunctionHandle>::Is(s, i) || Marshal<ScriptAction>::Is(s, i);
    }
    static Action<Args...> Get(lua_State* s, int i) {
        if (Marshal<ScriptAction>::Is(s, i)) {
            // The cast succeeds only for an action of exactly this signature, which comes back as
            // it was, handlers included. Others go on to the function case, and nil ends there as
            // an empty action.
            if (auto* boxed = dynamic_cast<Boxed*>(&Marshal<ScriptAction>::Get(s, i))) return boxed->action;
        }
        return ToAction<Args...>(Marshal<LuaFunctionHandle>::Get(s, i));
    }
    static void Push(lua_State* s, const Action<Args...>& action) {
        Marshal<std::shared_ptr<ScriptAction>>::Push(s, action ? std::make_shared<Boxed>(action) : nullptr);
    }
};

template <>
struct Marshal<Routine> {
    // Has a name and `Push` but no `Get`, so a Routine can be returned to a script but not taken
    // as a parameter.
    static constexpr TypeName name{"Routine"};
    static constexpr auto Push = detail::PushRoutine;
};

// Without these constraints the forwarding constructor would be a better match than the copy
// constructor for a LuaValue that is not const, and would wrap the value instead of copying it.
template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, LuaValue> &&
             !std::is_same_v<std::remove_cvref_t<T>, LuaFunctionHandle>)
LuaValue::LuaValue(T&& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, std::nullopt_t>) {
    } else if constexpr (std::is_same_v<V, bool>) {
        // bool must be tested before the integers, because std::is_integral_v holds for it as well
        // and `true` would become 1.
        data.SetBoolean(value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        // Comes before the std::string_view case, which would fit too, so that a temporary string
        // can be moved in and not copied.
        data.SetText(std::forward<T>(value));
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        data.SetInteger(static_cast<int64_t>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        data.SetNumber(value);
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        data.SetText(std::string_view(value));
    } else if constexpr (std::is_convertible_v<T, ByteView>) {
        data.SetText(AsText(value));
    } else if constexpr (EngineObject<V>) {
        // Keeps only the id and looks the object up at each push, so the value neither keeps the
        // object alive nor holds a pointer that may dangle.
        data.SetPusher([id = value.Id()](lua_State* s) { detail::PushObject(s, Object::Find(id)); });
    } else if constexpr (EngineObject<std::remove_pointer_t<V>>) {
        // A null pointer leaves the value as nil; any other takes the branch above for the object
        // it points to.
        if (value) *this = LuaValue(*value);
    } else {
        // Keeps its own copy, and the conversion waits until there is a state to push to. It may
        // run more than once, so `kept` is not moved out.
        data.SetPusher([kept = V(std::forward<T>(value))](lua_State* s) { Marshal<V>::Push(s, kept); });
    }
}

template <class T>
void detail::PushArgument(lua_State* s, const T& value) {
    using V = std::decay_t<T>;
    // Mirrors the cases of the LuaValue constructor, but pushes strings, bytes and bound types
    // straight from the caller's value, without the copy that a LuaValue would keep.
    if constexpr (std::is_same_v<V, LuaValue>) {
        value.Push(s);
    } else if constexpr (std::is_same_v<V, LuaFunctionHandle> || std::is_same_v<V, std::nullptr_t> ||
                         std::is_same_v<V, std::nullopt_t> || std::is_arithmetic_v<V> || std::is_enum_v<V>) {
        LuaValue(value).Push(s);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        detail::PushString(s, std::string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, ByteView>) {
        detail::PushString(s, AsText(value));
    } else if constexpr (EngineObject<V>) {
        detail::PushObject(s, Object::Find(value.Id()));
    } else if constexpr (EngineObject<std::remove_pointer_t<V>>) {
        if (!value) return detail::PushNil(s);
        PushArgument(s, *value);
    } else {
        Marshal<V>::Push(s, value);
    }
}

template <class T>
T LuaValue::As() const {
    if constexpr (std::is_reference_v<T>) {
        std::remove_reference_t<T>* result = nullptr;
        // The reference leaves the Read call, so it is good only while the object itself lives;
        // the value on the stack does not have to.
        Read([&](lua_State* s) { result = &MarshalOf<T>::Get(s, 1); });
        return *result;
    } else {
        static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, ByteView>, "the view would dangle");
        // The optional lets T lack a default constructor, and moving out of it below lets T be a
        // type that cannot be copied.
        std::optional<T> result;
        Read([&](lua_State* s) { result.emplace(Marshal<T>::Get(s, 1)); });
        return std::move(*result);
    }
}

template <class T>
bool LuaValue::Is() const {
    bool result = false;
    // Strips the reference first, so `Is<T&>` asks the same question as `Is<T>` and can be put
    // before `As<T&>`.
    Read([&](lua_State* s) { result = MarshalOf<T>::Is(s, 1); });
    return result;
}

}  // namespace torvane

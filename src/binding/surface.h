// The script surface: the classes and members that Lua can reach. A folder's bindings are a list, one line a member:
//
//     void BindNet(ScriptSurface& surface) {
//         const auto host = surface.Host();
//         host.Class<ByteBuffer>("ByteBuffer")
//             .Static("CreateNetworkPackage", &ByteBuffer::CreateNetworkPackage)
//             .Method("ReadInt", &ByteBuffer::ReadInt)
//             .Property("IsClosed", &ByteBuffer::IsClosed);
//         host.Class<NetworkManager, Component>("NetworkManager")
//             .StaticProperty("Instance", &NetworkManager::Instance);
//         host.Statics("Util").Static("md5", &Util::md5);
//     }
//
// A member is a function, a member function or a lambda, which may capture; the lambda of a method or property takes
// the object first. "binding/marshal.h" lists the types that cross. Naming a method or static again adds an overload,
// and naming a class again adds members to it. What a member raises becomes a Lua error with the same message.
#pragma once

#include <initializer_list>
#include <list>
#include <string_view>

#include "binding/class_info.h"
#include "binding/marshal.h"
#include "engine/scene/component.h"

namespace torvane {

// An event as a script sees it: AddListener, RemoveListener, RemoveAllListeners and Invoke.
struct ScriptEvent {
    // `locate` finds the action anew for each use, and raises when its owner is gone.
    template <class F>
    static ScriptEvent Of(F locate) {
        using A = std::remove_reference_t<decltype(locate())>;
        return {[locate] { return LuaValue(locate()); },
                [locate](const LuaValue& action) { locate() = action.As<A>(); },
                [locate](const LuaValue& handler, bool add) {
                    const A other = handler.As<A>();
                    add ? locate() += other : locate() -= other;
                }};
    }

    std::function<LuaValue()> get;
    std::function<void(const LuaValue& action)> set;
    std::function<void(const LuaValue& handler, bool add)> change;
};

namespace detail {

// The rest of a member's own entry, out of line: a call with more arguments than it takes, and a failure, whose message
// names the member, the closure's second upvalue.
int CallWithTooMany(lua_State* state);
void PushFailure(lua_State* state, const std::exception& error);
[[noreturn]] void RaiseError(lua_State* state);

template <class F, class R, class Indices, class... Args>
struct Thunk;

template <class F, class R, size_t... I, class... Args>
struct Thunk<F, R, std::index_sequence<I...>, Args...> {
    static constexpr std::array<Parameter, sizeof...(Args)> parameters{
        Parameter{MarshalOf<Args>::name, MarshalOf<Args>::Is}...};
    static constexpr bool variadic = (std::is_same_v<std::decay_t<Args>, LuaVarargs> || ...);
    static constexpr int maxArguments = variadic ? INT32_MAX : int{sizeof...(Args)};

    [[gnu::always_inline]] static R Invoke([[maybe_unused]] lua_State* s, const F& f) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            return std::invoke(f, MarshalOf<Args>::Get(s, I + 1)...);
        } else {
            return f(MarshalOf<Args>::Get(s, I + 1)...);
        }
    }

    // Values that are all numbers, booleans and instances take few instructions, and Enter takes them inline.
    template <class T>
    static constexpr bool isShort =
        std::is_arithmetic_v<std::remove_cvref_t<T>> || std::is_enum_v<std::remove_cvref_t<T>> ||
        (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>);
    static constexpr bool isShortCall = (isShort<Args> && ...) && (std::is_void_v<R> || isShort<R>);

    static int Call(lua_State* s, const void* callable) { return Body(s, callable); }

    [[gnu::always_inline]] static int Body(lua_State* s, const void* callable) {
        const F& f = *static_cast<const F*>(callable);
        if constexpr (std::is_void_v<R>) {
            Invoke(s, f);
            return 0;
        } else if constexpr (std::is_void_v<decltype(MarshalOf<R>::Push(s, Invoke(s, f)))>) {
            MarshalOf<R>::Push(s, Invoke(s, f));
            return 1;
        } else {
            return MarshalOf<R>::Push(s, Invoke(s, f));
        }
    }

    // The function that Lua calls for a member of this one overload, with the callable as its first upvalue. What a
    // call raises becomes a Lua error, as in every other way in.
    static int Enter(lua_State* s) {
        if (StackTop(s) > maxArguments) [[unlikely]]
            return CallWithTooMany(s);
        try {
            const void* callable = ToUserdata(s, FirstUpvalue);
            return isShortCall ? Body(s, callable) : Call(s, callable);
        } catch (const std::exception& error) {
            PushFailure(s, error);
        }
        RaiseError(s);
    }
};

// Copies a callable, which is nearly always a few plain bytes.
std::shared_ptr<const void> KeepBytes(const void* callable, size_t size);

// `Entered` gives the overload its own entry, which members that are called need and properties do not.
template <bool Entered, class R, class... Args, class F>
Overload MakeOverload(F f) {
    using Made = Thunk<F, R, std::index_sequence_for<Args...>, Args...>;
    Overload overload{&Made::Call, nullptr, nullptr, Made::parameters, Made::maxArguments};
    if constexpr (Entered) overload.enter = &Made::Enter;
    if constexpr (!std::is_void_v<R>) overload.result = MarshalOf<R>::name;
    if constexpr (std::is_trivially_copyable_v<F>) {
        overload.callable = KeepBytes(&f, sizeof f);
    } else {
        overload.callable = std::make_shared<F>(std::move(f));
    }
    return overload;
}

template <bool Entered, class F, class R, class L, class... Args>
Overload DescribeLambda(F f, R (L::*)(Args...) const) {
    return MakeOverload<Entered, R, Args...>(std::move(f));
}

// `Self` is the bound class, which may be a subclass of the one that declares a member function.
template <class Self, bool Entered = false, class R, class... Args>
Overload Describe(R (*f)(Args...)) {
    return MakeOverload<Entered, R, Args...>(f);
}
template <class Self, bool Entered = false, class R, class C, class... Args>
Overload Describe(R (C::*f)(Args...)) {
    return MakeOverload<Entered, R, Self&, Args...>(f);
}
template <class Self, bool Entered = false, class R, class C, class... Args>
Overload Describe(R (C::*f)(Args...) const) {
    return MakeOverload<Entered, R, Self&, Args...>(f);
}
template <class Self, bool Entered = false, class F>
    requires std::is_class_v<F>
Overload Describe(F f) {
    if constexpr (requires { +f; }) {
        return Describe<Self, Entered>(+f);  // lambdas of one signature then share their code
    } else {
        return DescribeLambda<Entered>(std::move(f), &F::operator());
    }
}
template <class Self, bool Entered = false>
Overload Describe(std::nullptr_t) {
    return {};
}

void AddOverload(ClassInfo& info, MemberInfo::Kind kind, std::string_view name, Overload overload);
void AddProperty(ClassInfo& info, MemberInfo::Kind kind, std::string_view name, Overload getter, Overload setter);

}  // namespace detail

template <class T>
class ClassBuilder {
    using Kind = MemberInfo::Kind;

public:
    explicit ClassBuilder(ClassInfo& info) : info(info) {}

    // Calling the class constructs: with one of T's constructors, or with a function that returns the new instance.
    // `parameters` names those that scripts pass, for the documents.
    template <class... Args>
    ClassBuilder& Constructor(std::initializer_list<std::string_view> parameters = {}) {
        if (info.kind == ClassInfo::Kind::Value) {
            if constexpr (std::is_trivially_destructible_v<T> && std::is_copy_constructible_v<T>) {
                return Constructor([](Args... arguments) { return T(arguments...); }, parameters);
            }
        }
        return Constructor([](Args... arguments) { return std::make_shared<T>(arguments...); }, parameters);
    }
    template <class F>
    ClassBuilder& Constructor(F function, std::initializer_list<std::string_view> parameters = {}) {
        return Add(Kind::Constructor, "", std::move(function), parameters);
    }

    template <class F>
    ClassBuilder& Method(std::string_view name, F function, std::initializer_list<std::string_view> parameters = {}) {
        return Add(Kind::Method, name, std::move(function), parameters);
    }
    template <class F>
    ClassBuilder& Static(std::string_view name, F function, std::initializer_list<std::string_view> parameters = {}) {
        return Add(Kind::Static, name, std::move(function), parameters);
    }
    // A metamethod, such as "__add" or "__tostring".
    template <class F>
    ClassBuilder& Operator(std::string_view name, F function) {
        return Add(Kind::Operator, name, std::move(function));
    }

    // Without a setter it is read-only; with nullptr for a getter, write-only.
    template <class Get, class Set = std::nullptr_t>
    ClassBuilder& Property(std::string_view name, Get get, Set set = nullptr) {
        detail::AddProperty(info, Kind::Property, name, detail::Describe<T>(get), detail::Describe<T>(set));
        return *this;
    }
    template <class Get, class Set = std::nullptr_t>
    ClassBuilder& StaticProperty(std::string_view name, Get get, Set set = nullptr) {
        detail::AddProperty(info, Kind::StaticProperty, name, detail::Describe<T>(get), detail::Describe<T>(set));
        return *this;
    }

    template <class V, class C>
    ClassBuilder& Field(std::string_view name, V C::* field) {
        return Property(name, Reader(field), [field](T& self, V value) { self.*field = std::move(value); });
    }
    template <class V, class C>
    ClassBuilder& ReadOnlyField(std::string_view name, V C::* field) {
        return Property(name, Reader(field));
    }
    // `locate` takes nothing and returns a reference to the variable.
    template <class F>
    ClassBuilder& StaticField(std::string_view name, F locate) {
        static_assert(std::is_lvalue_reference_v<decltype(locate())>);
        using V = std::remove_reference_t<decltype(locate())>;
        V& (*const variable)() = locate;
        return StaticField(name, variable);
    }
    template <class V>
    ClassBuilder& StaticField(std::string_view name, V& (*locate)()) {
        return StaticProperty(name, locate, [locate](V value) { locate() = std::move(value); });
    }
    template <class V>
    ClassBuilder& Constant(std::string_view name, V value) {
        return StaticProperty(name, [value] { return value; });
    }

    // An action that scripts add listeners to. One that they assign to is a Field or Property.
    template <class C, class... Args>
    ClassBuilder& Event(std::string_view name, Action<Args...> C::* field) {
        using Owner = std::conditional_t<EngineObject<T>, Ref<T>, std::shared_ptr<T>>;
        return Property(name, [field](Owner owner) {
            if (!owner) ThrowDeadObject();
            return ScriptEvent::Of([owner, field]() -> Action<Args...>& { return (*owner).*field; });
        });
    }

private:
    template <class F>
    ClassBuilder& Add(Kind kind, std::string_view name, F function,
                      std::initializer_list<std::string_view> parameters = {}) {
        Overload overload = detail::Describe<T, true>(std::move(function));
        overload.parameterNames.assign(parameters.begin(), parameters.end());
        detail::AddOverload(info, kind, name, std::move(overload));
        return *this;
    }
    template <class V, class C>
    static auto Reader(V C::* field) {
        return [field](const T& self) -> const V& { return self.*field; };
    }

    ClassInfo& info;
};

// The one surface lives in a slot. It is filled before the first LuaEnvironment is made, and not changed after.
class ScriptSurface {
public:
    struct NoInstances {};

    // One of the global tables that hold the classes.
    class Space {
    public:
        // A class whose instances have an identity: engine objects, and anything shared through std::shared_ptr.
        // `Base` is its nearest bound base class.
        template <class T, class Base = void>
        ClassBuilder<T> Class(std::string_view name) const {
            ClassInfo& info =
                Open(name, EngineObject<T> ? ClassInfo::Kind::Object : ClassInfo::Kind::Shared, &typeid(T));
            if constexpr (!std::is_void_v<Base>) {
                info.baseType = &typeid(Base);
                info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
            }
            if constexpr (EngineObject<T>) {
                info.isInstance = [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
            }
            if constexpr (std::derived_from<T, Component>) info.component = &ComponentType::Of<T>();
            return ClassBuilder<T>(info);
        }

        // A small struct that is copied into Lua and out of it, and compared by its contents.
        template <class T>
        ClassBuilder<T> Value(std::string_view name) const {
            static_assert(std::is_trivially_destructible_v<T>);
            ClassBuilder<T> builder(Open(name, ClassInfo::Kind::Value, &typeid(T)));
            if constexpr (std::equality_comparable<T>) builder.Operator("__eq", [](T& a, T& b) { return a == b; });
            return builder;
        }

        ClassBuilder<NoInstances> Statics(std::string_view name) const {
            return ClassBuilder<NoInstances>(Open(name, ClassInfo::Kind::Statics, nullptr));
        }

        // A table of integers. A parameter of the type takes no others.
        template <class E>
        void Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values) const {
            ClassInfo& info = Open(name, ClassInfo::Kind::Enum, &typeid(E));
            for (const auto& [key, value] : values) info.enumerators[key] = static_cast<int64_t>(value);
        }

    private:
        friend class ScriptSurface;
        Space(ScriptSurface& surface, const char* name) : surface(surface), spaceName(name) {}
        ClassInfo& Open(std::string_view name, ClassInfo::Kind kind, const std::type_info* type) const;

        ScriptSurface& surface;
        const char* spaceName;
    };

    // Starts with the binding's own classes: Ploxa.Action, Ploxa.Event and Ploxa.Routine.
    ScriptSurface();

    Space Host() { return {*this, "Host"}; }
    Space Ploxa() { return {*this, "Ploxa"}; }
    Space System() { return {*this, "System"}; }

    const std::list<ClassInfo>& Classes() const { return classes; }

private:
    std::list<ClassInfo> classes;
};

}  // namespace torvane

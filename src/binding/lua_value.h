// Lua values as host code holds them. A header that keeps one includes this file; a source that converts or calls one
// includes "binding/marshal.h".
//
// A value may be copied and dropped on any thread, and may outlive its virtual machine: it then reads as empty. Only
// the main thread calls or converts one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/errors.h"

struct lua_State;

namespace torvane {

class LuaValue;
class LuaResults;
using LuaValues = std::vector<LuaValue>;

// An error raised in Lua. Its message holds the chunk name, the line and the traceback.
class LuaException : public Exception {
public:
    using Exception::Exception;
};

void ReadResult(LuaValue& value, lua_State* state, int index);

namespace detail {
// Keeps a Lua value alive from the main state's registry, whichever coroutine handed it over.
struct Anchor;

// A boolean or a number on its way to Lua, as LuaValue would make it, without what a LuaValue costs to build and drop.
struct PlainArgument {
    enum class Kind : uint8_t { Integer, Number, Boolean } kind;  // the commonest first
    union {
        bool flag;
        int64_t integer;
        double number;
    };
};

template <class T>
concept Plain = std::is_arithmetic_v<std::decay_t<T>> || std::is_enum_v<std::decay_t<T>>;

// Pushes an argument as a LuaValue made of it would be pushed, without building one. Defined in "binding/marshal.h",
// which a caller that passes anything but plain arguments includes anyway.
template <class T>
void PushArgument(lua_State* state, const T& argument);

// Arguments of any kind on their way to Lua, kept by reference: `push` pushes them all.
struct Arguments {
    void (*push)(lua_State* state, const void* arguments);
    const void* arguments;
    int count;
};

template <class... Args>
Arguments MakeArguments(const std::tuple<const Args&...>& arguments) {
    const auto push = [](lua_State* state, const void* pointer) {
        std::apply([state](const Args&... each) { (PushArgument(state, each), ...); },
                   *static_cast<const std::tuple<const Args&...>*>(pointer));
    };
    return {push, &arguments, static_cast<int>(sizeof...(Args))};
}

template <class... Args>
concept AllPlain = (Plain<Args> && ...);

template <Plain T>
PlainArgument MakePlain(T value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return {.kind = PlainArgument::Kind::Boolean, .flag = value};
    } else if constexpr (std::is_floating_point_v<V>) {
        return {.kind = PlainArgument::Kind::Number, .number = static_cast<double>(value)};
    } else {
        return {.kind = PlainArgument::Kind::Integer, .integer = static_cast<int64_t>(value)};
    }
}

template <class... Args>
std::array<PlainArgument, sizeof...(Args)> PlainArray(const Args&... arguments) {
    return {MakePlain(arguments)...};
}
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
    LuaResults Call(std::span<const LuaValue> arguments = {}) const;
    template <class... Args>
    LuaResults operator()(Args&&... arguments) const;
    // The same for a call whose results nobody reads, such as an event's: it saves collecting them.
    void Invoke(std::span<const LuaValue> arguments = {}) const;
    template <class... Args>
    void Send(Args&&... arguments) const;

    // For lua/: a call whose arguments are all booleans and numbers, which are pushed without protection. It collects
    // the results only when there is somewhere to put them.
    void Run(std::span<const detail::PlainArgument> arguments, LuaResults* results) const;

private:
    friend class LuaValue;
    void Run(std::span<const LuaValue> arguments, LuaResults* results) const;
    // The same for arguments of any kind, pushed under protection.
    void Run(const detail::Arguments& arguments, LuaResults* results) const;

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

    bool IsNil() const { return data.kind == Kind::Nil; }
    // Nothing unless the value is of that very kind; an integer also counts as a number.
    std::optional<bool> AsBoolean() const { return Alternative<bool>(); }
    std::optional<int64_t> AsInteger() const { return Alternative<int64_t>(); }
    std::optional<double> AsNumber() const {
        if (const auto integer = AsInteger()) return static_cast<double>(*integer);
        return Alternative<double>();
    }
    // The bytes of a Lua string, unchecked.
    std::optional<std::string> AsString() const { return Alternative<std::string>(); }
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
    // Whether it is nil, a boolean or a number, which are pushed without protection.
    bool IsPlain() const { return data.kind < Kind::Text; }

private:
    using Pusher = std::function<void(lua_State*)>;
    using AnchorPointer = std::shared_ptr<const detail::Anchor>;
    enum class Kind : uint8_t { Nil, Boolean, Integer, Number, Text, Anchor, Pusher };

    // A tagged union. The kinds before Text are copied and dropped without a call, which counts on every call into Lua.
    class Storage {
    public:
        Storage() {}
        Storage(const Storage& other) : kind(other.kind), scalar(other.scalar) {
            if (kind >= Kind::Text) CopyHeavy(other);
        }
        Storage(Storage&& other) noexcept : kind(other.kind), scalar(other.scalar) {
            if (kind >= Kind::Text) MoveHeavy(other);
        }
        Storage& operator=(const Storage& other) {
            if (this != &other) *this = Storage(other);
            return *this;
        }
        Storage& operator=(Storage&& other) noexcept {
            if (this == &other) return *this;
            Reset();
            kind = other.kind;
            scalar = other.scalar;
            if (kind >= Kind::Text) MoveHeavy(other);
            return *this;
        }
        ~Storage() { Reset(); }

        void Reset() {
            if (kind >= Kind::Text) DropHeavy();
            kind = Kind::Nil;
        }
        // Null unless the value is of that kind.
        template <class T>
        const T* Get() const {
            if constexpr (std::is_same_v<T, bool>) return kind == Kind::Boolean ? &scalar.flag : nullptr;
            if constexpr (std::is_same_v<T, int64_t>) return kind == Kind::Integer ? &scalar.integer : nullptr;
            if constexpr (std::is_same_v<T, double>) return kind == Kind::Number ? &scalar.number : nullptr;
            if constexpr (std::is_same_v<T, std::string>) return kind == Kind::Text ? &heavy.text : nullptr;
            if constexpr (std::is_same_v<T, AnchorPointer>) return kind == Kind::Anchor ? &heavy.anchor : nullptr;
            if constexpr (std::is_same_v<T, Pusher>) return kind == Kind::Pusher ? &heavy.pusher : nullptr;
        }
        void SetBoolean(bool value) { Reset(), kind = Kind::Boolean, scalar.flag = value; }
        void SetInteger(int64_t value) { Reset(), kind = Kind::Integer, scalar.integer = value; }
        void SetNumber(double value) { Reset(), kind = Kind::Number, scalar.number = value; }
        template <class... A>
        void SetText(A&&... arguments) {
            Reset();
            new (&heavy.text) std::string(std::forward<A>(arguments)...);
            kind = Kind::Text;
        }
        void SetAnchor(AnchorPointer anchor) {
            Reset();
            new (&heavy.anchor) AnchorPointer(std::move(anchor));
            kind = Kind::Anchor;
        }
        void SetPusher(Pusher pusher) {
            Reset();
            new (&heavy.pusher) Pusher(std::move(pusher));
            kind = Kind::Pusher;
        }

        Kind kind = Kind::Nil;

    private:
        void CopyHeavy(const Storage& other);
        void MoveHeavy(Storage& other) noexcept;
        void DropHeavy() noexcept;

        union Scalar {
            bool flag;
            int64_t integer;
            double number;
        } scalar{.integer = 0};
        union Heavy {
            Heavy() {}
            ~Heavy() {}
            std::string text;
            AnchorPointer anchor;
            Pusher pusher;
        } heavy;
    };

    template <class T>
    std::optional<T> Alternative() const {
        const T* value = data.Get<T>();
        return value ? std::optional(*value) : std::nullopt;
    }
    // Calls `reader` with the value at index 1 of a Lua stack.
    void Read(const std::function<void(lua_State*)>& reader) const;

    static LuaValue OfInteger(int64_t value) {
        LuaValue made;
        made.data.SetInteger(value);
        return made;
    }

    // Fills a nil value from the stack.
    friend void ReadResult(LuaValue& value, lua_State* state, int index);
    friend class LuaResults;
    Storage data;
};

// What a Lua function returned. A few results are kept in place, so that most calls allocate nothing.
class LuaResults {
public:
    static constexpr size_t InPlace = 4;

    LuaResults() {}
    LuaResults(const LuaResults& other) {
        for (const LuaValue& value : other) Next() = value;
    }
    LuaResults(LuaResults&& other) noexcept { Take(other); }
    LuaResults& operator=(const LuaResults& other) {
        if (this != &other) *this = LuaResults(other);
        return *this;
    }
    LuaResults& operator=(LuaResults&& other) noexcept {
        if (this == &other) return *this;
        Clear();
        Take(other);
        return *this;
    }
    // Plain results in place, as nearly all are, need nothing done.
    ~LuaResults() {
        if (heavy) [[unlikely]]
            Release();
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const LuaValue* data() const { return count <= InPlace ? Few() : many.data(); }
    const LuaValue* begin() const { return data(); }
    const LuaValue* end() const { return data() + count; }
    const LuaValue& operator[](size_t index) const { return data()[index]; }
    // std::out_of_range past the last result.
    const LuaValue& at(size_t index) const {
        if (index >= count) [[unlikely]]
            OutOfRange();
        return data()[index];
    }
    const LuaValue& front() const { return at(0); }

    operator LuaValues() const& { return LuaValues(begin(), end()); }
    // Hands them over without copying a text or a table's anchor.
    operator LuaValues() && {
        LuaValues values;
        if (count > InPlace) {
            values = std::move(many);
        } else {
            values.reserve(count);
            for (LuaValue& value : std::span(Few(), count)) values.push_back(std::move(value));
        }
        Clear();
        return values;
    }
    operator std::span<const LuaValue>() const { return {data(), count}; }

    // For binding/: a nil at the end, to be filled in, perhaps with a value that has to be dropped.
    LuaValue& Next() {
        heavy = true;
        if (count < InPlace) return *new (Few() + count++) LuaValue;
        return Spill();
    }
    // The same for an integer, the commonest result, which leaves nothing to drop.
    void AddInteger(int64_t value) {
        if (count < InPlace) [[likely]] {
            new (Few() + count++) LuaValue(LuaValue::OfInteger(value));
        } else {
            Spill().data.SetInteger(value);
        }
    }

private:
    LuaValue* Few() { return std::launder(reinterpret_cast<LuaValue*>(few)); }
    const LuaValue* Few() const { return std::launder(reinterpret_cast<const LuaValue*>(few)); }
    LuaValue& Spill();
    [[noreturn]] static void OutOfRange();
    void Take(LuaResults& other) noexcept {
        many = std::move(other.many);
        count = other.count;
        heavy = other.heavy;
        if (count <= InPlace) {
            for (size_t i = 0; i < count; ++i) new (Few() + i) LuaValue(std::move(other.Few()[i]));
        }
        other.Clear();
    }
    void Clear() {
        if (heavy) Release();
        count = 0;
    }
    // Drops every value, and the list once there is one.
    void Release() noexcept {
        if (count <= InPlace) {
            for (size_t i = 0; i < count; ++i) Few()[i].~LuaValue();
        }
        many.clear();
        heavy = false;
    }

    alignas(LuaValue) std::byte few[InPlace * sizeof(LuaValue)];
    LuaValues many;  // all of them, once there are more than fit in place
    size_t count = 0;
    bool heavy = false;  // whether a value may need dropping, or the list is in use
};

namespace detail {
// One argument that is an array of values, such as the span forms of a call take.
template <class... Args>
concept ArgumentArray = sizeof...(Args) == 1 && (std::is_convertible_v<Args, std::span<const LuaValue>> && ...);
}  // namespace detail

// As a last parameter, all the remaining arguments; as a result, that many results.
struct LuaVarargs {
    LuaValues values;
};

// A parameter that also takes NaN and the infinities, which `float` and `double` refuse.
struct AnyNumber {
    double value = 0;
};

template <class... Args>
LuaResults LuaFunctionHandle::operator()(Args&&... arguments) const {
    if constexpr (detail::AllPlain<Args...>) {
        const std::array<detail::PlainArgument, sizeof...(Args)> values{detail::MakePlain(arguments)...};
        LuaResults results;
        Run(values, &results);
        return results;
    } else {
        const std::tuple<const std::remove_cvref_t<Args>&...> kept(arguments...);
        LuaResults results;
        Run(detail::MakeArguments(kept), &results);
        return results;
    }
}

template <class... Args>
void LuaFunctionHandle::Send(Args&&... arguments) const {
    if constexpr (detail::AllPlain<Args...>) {
        const std::array<detail::PlainArgument, sizeof...(Args)> values{detail::MakePlain(arguments)...};
        Run(values, nullptr);
    } else {
        const std::tuple<const std::remove_cvref_t<Args>&...> kept(arguments...);
        Run(detail::MakeArguments(kept), nullptr);
    }
}

}  // namespace torvane

// What crosses between the host and a phone's native layer.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/errors.h"

namespace torvane {

// A Java exception, a missing class or member, a result of the wrong kind, or a platform without Java.
class JavaException : public Exception {
public:
    using Exception::Exception;
};

class NativeValue;
using NativeArguments = std::span<const NativeValue>;

// A shared reference to a Java object, or to a class, whose methods and fields are then the static ones. The Java side
// lets go of it with the last copy. Any thread may use it; going through a null one raises JavaException.
class JavaObject {
public:
    // The object as its back end holds it.
    class Peer {
    public:
        virtual ~Peer() = default;
        virtual NativeValue Invoke(std::string_view method, NativeArguments arguments) = 0;
        virtual NativeValue Field(std::string_view name) = 0;
    };

    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<Peer> peer) : peer(std::move(peer)) {}

    explicit operator bool() const { return peer != nullptr; }
    bool operator==(const JavaObject&) const = default;
    Peer* GetPeer() const { return peer.get(); }

    // Calls the overload that fits the arguments best, and waits for it.
    template <class Result = void, class... Args>
    Result Call(std::string_view method, const Args&... arguments) const;
    NativeValue Invoke(std::string_view method, NativeArguments arguments) const;

    template <class Result>
    Result Get(std::string_view field) const;

private:
    Peer& Require(std::string_view member) const;

    std::shared_ptr<Peer> peer;
};

// An argument or a result: null, a flag, a number, a text, a list of texts or a Java object.
class NativeValue {
public:
    using Texts = std::vector<std::string>;
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Texts, JavaObject>;

    NativeValue() = default;
    NativeValue(std::nullptr_t) {}
    template <class T>
        requires std::is_arithmetic_v<T>
    NativeValue(T number) : value(number) {}
    NativeValue(const char* text) : value(std::string(text)) {}
    NativeValue(std::string_view text) : value(std::string(text)) {}
    NativeValue(std::string text) : value(std::move(text)) {}
    NativeValue(const std::optional<std::string>& text) : value(text ? Variant(*text) : Variant()) {}
    NativeValue(Texts texts) : value(std::move(texts)) {}
    NativeValue(JavaObject object) : value(object ? Variant(std::move(object)) : Variant()) {}

    bool IsNull() const { return value.index() == 0; }
    const Variant& Get() const { return value; }
    bool operator==(const NativeValue&) const = default;

    // JavaException when the value is of another kind. Only `JavaObject` and `std::optional<std::string>` take null.
    template <class T>
    T As() const {
        if constexpr (std::same_as<T, std::optional<std::string>>) {
            return IsNull() ? T() : T(As<std::string>());
        } else if constexpr (!std::is_void_v<T>) {
            if (const T* held = std::get_if<T>(&value)) return *held;
            if (std::same_as<T, JavaObject> && IsNull()) return T();
            ThrowWrongKind(Variant(T()));
        }
    }

private:
    [[noreturn]] void ThrowWrongKind(const Variant& wanted) const;

    Variant value;
};

template <class Result, class... Args>
Result JavaObject::Call(std::string_view method, const Args&... arguments) const {
    return Invoke(method, std::vector<NativeValue>{NativeValue(arguments)...}).template As<Result>();
}

template <class Result>
Result JavaObject::Get(std::string_view field) const {
    return Require(field).Field(field).template As<Result>();
}

}  // namespace torvane

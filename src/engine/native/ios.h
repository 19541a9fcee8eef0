// The functions of the app's iOS layer. An iOS build defines them before the first frame:
//
//     extern "C" void shareWeb(const char* path, const char* web, const char* title, const char* description);
//     Ios::Define("shareWeb", shareWeb);
//
// A function that nobody has defined does nothing and gives the empty text. The layer answers with messages, through a
// `NativeMessageSender`. Main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/native/value.h"

namespace torvane::Ios {

struct Declaration {
    std::string_view name;
    std::string_view parameters;  // a letter each: 's' a text, 'i' a 32-bit integer, 'b' a flag
    bool givesText = false;
};

std::span<const Declaration> Declarations();
// ArgumentException when the layer has no such function; likewise below.
const Declaration& Find(std::string_view name);

// It gets arguments of the declared kinds, and no null.
using Function = std::function<std::string(NativeArguments arguments)>;
void Define(std::string_view name, Function function);
bool IsDefined(std::string_view name);

// A null text is passed as the empty one. ArgumentException when the arguments are not those declared.
std::string Call(std::string_view name, NativeArguments arguments = {});

namespace detail {

template <class T>
inline constexpr char Letter = std::same_as<T, const char*> ? 's'
                               : std::same_as<T, int>       ? 'i'
                               : std::same_as<T, bool>      ? 'b'
                                                            : '?';

template <class T>
T ToC(const NativeValue& value) {
    if constexpr (std::same_as<T, const char*>) {
        return std::get<std::string>(value.Get()).c_str();
    } else {
        return value.As<T>();
    }
}

void RequireDeclared(const Declaration& declaration);

}  // namespace detail

// Defines it as a C function, whose signature must be the declared one. A text that it gives stays its own.
template <class Result, class... Args>
void Define(std::string_view name, Result (*function)(Args...)) {
    detail::RequireDeclared({name, std::string{detail::Letter<Args>...}, !std::is_void_v<Result>});
    Define(name, Function([function](NativeArguments arguments) -> std::string {
               const auto call = [&]<size_t... I>(std::index_sequence<I...>) {
                   return function(detail::ToC<Args>(arguments[I])...);
               };
               if constexpr (std::is_void_v<Result>) {
                   call(std::index_sequence_for<Args...>());
               } else if (const char* text = call(std::index_sequence_for<Args...>())) {
                   return text;
               }
               return "";
           }));
}

}  // namespace torvane::Ios

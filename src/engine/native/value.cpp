/*
 * Sends calls on a Java object to its peer and words the exceptions for a null object or a value
 * of the wrong kind.
 */
#include "engine/native/value.h"

#include <fmt/format.h>

namespace torvane {

NativeValue JavaObject::Invoke(std::string_view method, NativeArguments arguments) const {
    return Require(method).Invoke(method, arguments);
}

JavaObject::Peer& JavaObject::Require(std::string_view member) const {
    if (!peer) throw JavaException(fmt::format("'{}' was asked of a null Java object.", member));
    return *peer;
}

void NativeValue::ThrowWrongKind(const Variant& wanted) const {
    // Indexed by `Variant::index()`, so the names must keep the order of the variant's
    // alternatives; the assertion compares the counts alone.
    static constexpr std::string_view Kinds[] = {"null",     "a flag", "an int",          "a long",   "a float",
                                                 "a double", "a text", "a list of texts", "an object"};
    static_assert(std::size(Kinds) == std::variant_size_v<Variant>);
    throw JavaException(
        fmt::format("The native layer gave {} in place of {}.", Kinds[value.index()], Kinds[wanted.index()]));
}

}  // namespace torvane

// JSON documents. This header is slow to compile: other headers include "base/json_fwd.h".
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_fwd.h"

namespace torvane {

inline constexpr int MaxJsonDepth = 64;

// Reads one document, after an optional byte-order mark. FormatException when it is malformed or nested deeper than
// MaxJsonDepth; the message gives the position and never quotes the text, which may be a secret.
Json ParseJson(std::string_view text);

// The compact text of a document. Invalid UTF-8 in it is replaced, never an error.
std::string ToJsonText(const Json& value);

// A member as text: a string as it is, anything else as JSON. Nothing when it is null or absent, or `object` is none.
std::optional<std::string> MemberText(const Json& object, std::string_view name);

// Members of a document from outside. One that is absent or null, or whose owner is no object, reads as null, "", 0 or
// an empty list; one of another type is a FormatException.
const Json* FindMember(const Json& object, std::string_view name);
std::string TextMember(const Json& object, std::string_view name);
int64_t IntegerMember(const Json& object, std::string_view name);
std::span<const Json> ListMember(const Json& object, std::string_view name);

}  // namespace torvane

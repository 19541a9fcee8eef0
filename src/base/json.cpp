#include "base/json.h"

#include <utility>

#include "base/errors.h"

namespace torvane {
namespace {

// Copying and writing a document recurse, so its depth is bounded before it is built. The parser would also take a NUL
// for the end of the text and accept whatever follows.
void CheckShape(std::string_view text) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') throw FormatException("Malformed JSON at byte " + std::to_string(i + 1));
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            if (c == '\\') ++i;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if ((c == '[' || c == '{') && ++depth > MaxJsonDepth) {
            throw FormatException("JSON nested too deeply at byte " + std::to_string(i + 1));
        }
    }
}

void RequireType(bool fits, std::string_view name) {
    if (!fits) throw FormatException("The member \"" + std::string(name) + "\" is of the wrong type.");
}

}  // namespace

Json ParseJson(std::string_view text) {
    CheckShape(text);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        throw FormatException("Malformed JSON at byte " + std::to_string(error.byte));
    } catch (const Json::exception&) {
        throw FormatException("Malformed JSON: a number is out of range");
    }
}

std::string ToJsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<std::string> MemberText(const Json& object, std::string_view name) {
    const auto member = object.find(name);
    if (member == object.end() || member->is_null()) return std::nullopt;
    return member->is_string() ? member->get<std::string>() : ToJsonText(*member);
}

const Json* FindMember(const Json& object, std::string_view name) {
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string TextMember(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    if (!member) return "";
    RequireType(member->is_string(), name);
    return member->get<std::string>();
}

int64_t IntegerMember(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    if (!member) return 0;
    RequireType(
        member->is_number_unsigned() ? std::in_range<int64_t>(member->get<uint64_t>()) : member->is_number_integer(),
        name);
    return member->get<int64_t>();
}

std::span<const Json> ListMember(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    if (!member) return {};
    RequireType(member->is_array(), name);
    return member->get_ref<const Json::array_t&>();
}

}  // namespace torvane

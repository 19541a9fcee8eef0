/*
 * Parses JSON text into a document and reads typed members out of one. The parser's events drive a
 * stack of open containers: a value goes into the innermost one, or becomes the document when none
 * is open, and a closed container is added to its parent the same way. The readers that check
 * types go through FindMember, so absent and null are settled before the type is looked at.
 */
#include "base/json.h"

#include <map>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace torvane {
namespace {

[[noreturn]] void ThrowMalformed(size_t byte) {
    throw FormatException("Malformed JSON at byte " + std::to_string(byte));
}

// Builds a document from the parser's events. The library's own builder takes quadratic time over an object of many
// members, and has no limit on depth, over which copying and writing a document recurse.
class Builder final : public Json::json_sax_t {
public:
    explicit Builder(Json& document) : document(document) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(int64_t value) override { return Add(value); }
    bool number_unsigned(uint64_t value) override { return Add(value); }
    bool number_float(double value, const std::string&) override { return Add(value); }
    bool string(std::string& value) override { return Add(std::move(value)); }
    // Only binary formats raise this event, never JSON text.
    bool binary(Json::binary_t&) override { return false; }
    bool start_object(size_t) override { return Open(); }
    bool start_array(size_t) override { return Open(); }
    // The value's event follows its name's, so names[i] belongs to values[i] once the object ends.
    bool key(std::string& name) override {
        open.back().names.push_back(std::move(name));
        return true;
    }

    bool end_array() override { return Add(std::move(Close().values)); }

    // A name that is repeated keeps its first place and its last value.
    bool end_object() override {
        Container members = Close();
        // The keys are views into `members.names`, which must stay unchanged while the map is in
        // use. For {"a":1,"b":2,"a":3} it holds a=2 and b=1, and the result is {"a":3,"b":2}.
        std::map<std::string_view, size_t> last;
        for (size_t i = 0; i < members.names.size(); ++i) last[members.names[i]] = i;
        Json::object_t object;
        object.reserve(last.size());
        // Extracting the entry makes a later repeat of the name find nothing. Names are thus
        // unique, and emplace_back can append without the linear search of the object's own
        // insertion.
        for (const std::string& name : members.names) {
            if (const auto entry = last.extract(name))
                object.emplace_back(name, std::move(members.values[entry.mapped()]));
        }
        return Add(std::move(object));
    }

    bool parse_error(size_t byte, const std::string&, const Json::exception&) override { ThrowMalformed(byte); }

private:
    struct Container {
        std::vector<std::string> names;
        Json::array_t values;
    };

    bool Open() {
        // Checked before the push: 64 containers may be open at once, and the 65th raises.
        if (open.size() == MaxJsonDepth) throw FormatException("JSON nested too deeply");
        open.emplace_back();
        return true;
    }
    // The container leaves the stack before it is added, so that Add finds its parent on top.
    Container Close() {
        Container closed = std::move(open.back());
        open.pop_back();
        return closed;
    }
    bool Add(Json value) {
        (open.empty() ? document : open.back().values.emplace_back()) = std::move(value);
        return true;
    }

    Json& document;
    std::vector<Container> open;
};

void RequireType(bool fits, std::string_view name) {
    if (!fits) throw FormatException("The member \"" + std::string(name) + "\" is of the wrong type.");
}

}  // namespace

Json ParseJson(std::string_view text) {
    // The parser would take a NUL for the end of the text, and accept whatever follows.
    if (const size_t nul = text.find('\0'); nul != text.npos) ThrowMalformed(nul + 1);
    Json document;
    Builder builder(document);
    // The result needs no check, as parse_error raises instead of returning false.
    Json::sax_parse(text, &builder);
    return document;
}

std::string ToJsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<std::string> MemberText(const Json& object, std::string_view name) {
    const auto member = object.find(name);
    if (member == object.end() || member->is_null()) return std::nullopt;
    return member->is_string() ? member->get<std::string>() : ToJsonText(*member);
}

// The pointer leads into `object` and is good only while that lives unchanged.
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
    // The parser stores non-negative integers as unsigned, so 9223372036854775808 would turn
    // negative in the conversion and is refused here. A number such as 1.0 is a float and is
    // refused too.
    RequireType(
        member->is_number_unsigned() ? std::in_range<int64_t>(member->get<uint64_t>()) : member->is_number_integer(),
        name);
    return member->get<int64_t>();
}

// The span views the array inside `object`, which must outlive it.
std::span<const Json> ListMember(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    if (!member) return {};
    RequireType(member->is_array(), name);
    return member->get_ref<const Json::array_t&>();
}

}  // namespace torvane

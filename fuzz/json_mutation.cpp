/*
 * Parses the input, gathers a pointer to every value in it, changes one picked by the dice and
 * writes the document back as text.
 */
#include "base/json.h"
#include "fuzz.h"

namespace torvane::fuzz {
namespace {

void Collect(Json& value, std::vector<Json*>& all) {
    // These pointers hold only until the document changes, so MutateJson makes one change per
    // list.
    all.push_back(&value);
    if (!value.is_structured()) return;
    for (Json& inner : value) Collect(inner, all);
}

Json Extreme(const Json& old, Dice& dice) {
    const auto oneOf = [&](std::initializer_list<Json> values) { return values.begin()[dice() % values.size()]; };
    if (dice() % 8 == 0) return oneOf({nullptr, true, 0, "", Json::array(), Json::object()});
    if (old.is_boolean()) return !old.get<bool>();
    if (old.is_number_float()) return oneOf({0.0, -1.0, 0.5, 1e-38, 1e-6, 1e6, 3e9, -3e9, 3e38, -3e38, 1e300});
    if (old.is_number())
        return oneOf({0, -1, 1, 2, 32, 100000, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN, UINT64_MAX});
    // Strings, null, arrays and objects end up here. The explicit length 3 keeps the zero byte
    // inside the text.
    return oneOf({nullptr, "", ".", "probe", "@probe", std::string("a\0b", 3), "\U0001F004", std::string(600, 'w')});
}

}  // namespace

bool MutateJson(std::string& input, Dice& dice) {
    Json document;
    if (dice() % 2 || !Passes([&] { document = ParseJson(input); })) return false;
    std::vector<Json*> all;
    Collect(document, all);
    Json& value = *all[dice() % all.size()];
    // A copy, because this may be the same node as value, contain it or lie inside it, and value
    // is overwritten below.
    Json other = *all[dice() % all.size()];

    if (value.is_structured() && !value.empty() && dice() % 4) {
        const auto member = std::next(value.begin(), static_cast<int>(dice() % value.size()));
        if (value.is_array() && dice() % 2) {
            value.push_back(Json(*member));
        } else {
            value.erase(member);
        }
    } else {
        value = other.type() == value.type() && dice() % 2 ? std::move(other) : Extreme(value, dice);
    }
    input = ToJsonText(document);
    return true;
}

}  // namespace torvane::fuzz

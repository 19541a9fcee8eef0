/*
 * Fills C++ fields from a JSON object by keeping a stack of levels, whose top is the value being
 * read. Enter and EnterItem push a member or list item, the readers check and convert the top, and
 * Leave pops it. Enter also records the names that were asked for, so that a member left over when
 * a level closes becomes an error. Values are written as they are read, so a failure leaves the
 * earlier fields already set.
 */
#include "engine/bundles/json_fields.h"

#include <fmt/format.h>

#include <cmath>

#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// Holds pointers into the caller's JSON and a reference to the scope, so both must outlive it.
// ReadFields keeps it on its own stack for that reason.
class JsonFields final : public Fields {
public:
    JsonFields(const Json& object, const std::string& place, const DocumentScope& scope)
        : scope(scope), levels{{&object, place}} {
        Require(object.is_object(), "an object");
    }

    // Works only after the description has asked for its fields, because it compares the members
    // with what Enter recorded. With {"nmae": "x"} and a description that asks for "name", Enter
    // finds nothing and this then throws for 'nmae'.
    void RefuseUnknownMembers() {
        if (!Current().is_object()) return;
        for (const auto& member : Current().items()) {
            if (!levels.back().entered.contains(member.key())) Fail("there is no field '" + member.key() + "'");
        }
    }

private:
    struct Level {
        const Json* value;
        std::string place;
        std::set<std::string> entered;
    };

    const Json& Current() const { return *levels.back().value; }

    [[noreturn]] void Fail(const std::string& problem) const {
        const std::string& place = levels.back().place;
        throw InvalidDataException(place.empty() ? problem : place + ": " + problem);
    }
    void Require(bool holds, const std::string& expected) const {
        if (!holds) Fail("expected " + expected);
    }

    // Returns false and pushes nothing when the member is absent, so Leave may follow only a true
    // result. A member that is null still counts as present.
    bool Enter(std::string_view name) override {
        Require(Current().is_object(), "an object");
        const auto member = Current().find(name);
        if (member == Current().end()) return false;
        Level& outer = levels.back();
        outer.entered.emplace(name);
        // The new level is complete, place included, before the vector can grow and leave outer
        // dangling. Below "Root" the member "size" gets the place "Root.size".
        levels.push_back({&*member, fmt::format("{}{}{}", outer.place, outer.place.empty() ? "" : ".", name)});
        return true;
    }
    // The index is not checked here and must be below the length that ListLength gave.
    void EnterItem(size_t index) override {
        levels.push_back({&Current()[index], fmt::format("{}[{}]", levels.back().place, index)});
    }
    void Leave() override {
        RefuseUnknownMembers();
        levels.pop_back();
    }

    void Flag(bool& value) override {
        Require(Current().is_boolean(), "true or false");
        value = Current().get<bool>();
    }
    void Integer(int64_t& value, int64_t min, int64_t max) override {
        // Reading an unsigned value above the int64_t range directly would wrap it, so the number
        // goes through its text. A fraction, even 3.0, is not an integer here.
        const auto number = Current().is_number_integer() ? ParseInteger<int64_t>(Current().dump()) : std::nullopt;
        Require(number && *number >= min && *number <= max, fmt::format("an integer from {} to {}", min, max));
        value = *number;
    }
    void Text(std::string& value) override { value = String("a text"); }
    void Choice(size_t& index, std::span<const std::string_view> names) override {
        const std::string expected = fmt::format("one of {}", fmt::join(names, ", "));
        // A name that is not in the list gives names.size(), which the next line refuses. "Expand"
        // among "MatchWidthOrHeight", "Expand", "Shrink" gives 1.
        index = std::ranges::find(names, String(expected)) - names.begin();
        Require(index < names.size(), expected);
    }
    void Numbers(std::span<float> values) override {
        // One value is read from a bare number, not from a list of one: 5 passes and [5] is
        // refused. Several values need a list of exactly that length.
        const bool single = values.size() == 1;
        const std::string expected = single ? "a number" : fmt::format("a list of {} numbers", values.size());
        Require(single || (Current().is_array() && Current().size() == values.size()), expected);
        for (size_t i = 0; i < values.size(); ++i) {
            const Json& number = single ? Current() : Current()[i];
            // Compared as a double, before narrowing: 1e39 is a valid JSON number but too large
            // for a float.
            Require(number.is_number() && std::abs(number.get<double>()) <= std::numeric_limits<float>::max(),
                    expected);
            values[i] = number.get<float>();
        }
    }
    void Colour(Color& value) override {
        float channels[4] = {0, 0, 0, 1};
        if (Current().is_string()) {
            const std::string_view text = String("");
            const bool isHex = text.starts_with('#') && (IsHex(text.substr(1), 6) || IsHex(text.substr(1), 8));
            Require(isHex, "a colour as #rrggbb or #rrggbbaa");
            // Half the length, rounded down, is the number of channels: "#ff8000" has 7 characters
            // and gives 3, so alpha keeps its 1, while 9 characters give 4. Here the channels
            // become 1, 128/255 and 0.
            for (size_t i = 0; i < text.size() / 2; ++i) {
                channels[i] = static_cast<float>(std::stoi(std::string(text.substr(1 + 2 * i, 2)), nullptr, 16)) / 255;
            }
        } else {
            Numbers(channels);
        }
        value = {channels[0], channels[1], channels[2], channels[3]};
    }
    void Rotation(Quaternion& value) override {
        float degrees[3];
        Numbers(degrees);
        value = FromEuler({degrees[0], degrees[1], degrees[2]});
    }
    void ListLength(size_t& length) override {
        Require(Current().is_array(), "a list");
        length = Current().size();
    }

    void Link(Object*& target, const ComponentType* type) override {
        // Cleared first, so that a null in the document unlinks and a failure leaves no old target
        // behind.
        target = nullptr;
        if (Current().is_null()) return;
        const std::string path = String("the path of an object");
        // "@bundle:name" leads to a template by way of the store; other paths are looked up in the
        // document itself, which fails if the scope has no findObject.
        SceneObject* object = path.starts_with('@')
                                  ? Named([&] { return &scope.assets.ResolveTemplate(path.substr(1)); })
                              : scope.findObject ? scope.findObject(path)
                                                 : nullptr;
        if (!object) Fail("there is no object '" + path + "'");
        target = type ? static_cast<Object*>(object->GetComponent(*type)) : object;
        if (!target) Fail("'" + path + "' has no component of this kind");
    }
    void AssetLink(std::shared_ptr<Asset>& asset, const std::type_info& type) override {
        asset = nullptr;
        if (Current().is_null()) return;
        const std::string& reference = String("the name of an asset");
        asset = Named([&] { return scope.assets.Resolve(reference, type); });
    }

    const std::string& String(const std::string& expected) const {
        Require(Current().is_string(), expected);
        return Current().get_ref<const std::string&>();
    }
    // Puts the field's name before an error from elsewhere.
    template <class F>
    std::invoke_result_t<F> Named(F load) const {
        // The error is raised again as an InvalidDataException whatever its own type was, with
        // only its message kept.
        try {
            return load();
        } catch (const Exception& error) {
            Fail(error.what());
        }
    }

    const DocumentScope& scope;
    std::vector<Level> levels;
};

}  // namespace

void ReadFields(const Json& object, const std::string& place, const DocumentScope& scope,
                const std::function<void(Fields&)>& describe) {
    JsonFields fields(object, place, scope);
    describe(fields);
    // The outermost level has no Leave, so its leftover members are checked here.
    fields.RefuseUnknownMembers();
}

}  // namespace torvane

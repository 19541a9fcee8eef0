// The table of template fields at the end of docs/bundles.md is written from the components' descriptions, and this
// test keeps it so.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "base/files.h"
#include "base/text.h"
#include "boot/wiring.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

// The first line of this text is also the mark by which the test finds the section. Everything
// from there to the end of the document is replaced, so nothing written by hand may follow the
// table.
constexpr std::string_view Heading = R"(## The fields of each component

<!-- Written by the test TemplateFields: after a change to a description, run TORVANE_UPDATE_DOCS=1 ./test -R TemplateFields -->

Every component also takes `enabled`. A list is a JSON list; a field in braces is an object with those members. A field
that names a component or `object` takes a reference to an object of the document, and one that names an asset kind a
reference to an asset.

| component | fields |
|---|---|
)";

// Gives a type's name without its namespaces: "torvane::Sprite" has its last "::" at 7, and the
// text from 9 on is "Sprite". If demangling fails, the raw name is used.
std::string ReadableName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free. The view below
    // points into it, and the returned string is a copy.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    const std::string_view full = status == 0 ? name.get() : type.name();
    return std::string(full.substr(full.rfind("::") == std::string_view::npos ? 0 : full.rfind("::") + 2));
}

// Notes each field as it is shown, and makes every list one item long so that the item's fields are shown too.
class FieldLister final : public Fields {
public:
    // Keeps a reference to the map, which must outlive the lister.
    explicit FieldLister(const std::map<const ComponentType*, std::string>& names) : names(names) {}

    // The root's parts are complete only once every field entered has been left again.
    std::string Text() const { return Join(open.front().parts, ", "); }

protected:
    bool Enter(std::string_view name) override {
        open.push_back({"`" + std::string(name) + "`"});
        return true;
    }
    void EnterItem(size_t) override { open.push_back({}); }
    // Closes the innermost field and hands its text to the one around it. A list `points` whose
    // item has the numbers `x` and `y` goes like this: the unnamed item becomes "{`x` number, `y`
    // number}", which turns the kind of `points` into "list of {`x` number, `y` number}", and that
    // in turn becomes a part of the root.
    void Leave() override {
        Field field = std::move(open.back());
        open.pop_back();
        const std::string shown = field.parts.empty() ? field.kind : "{" + Join(field.parts, ", ") + "}";
        if (field.name.empty()) {
            open.back().kind = "list of " + shown;
        } else {
            open.back().parts.push_back(field.name + " " + shown);
        }
    }

    void Flag(bool&) override { Kind("true or false"); }
    void Integer(int64_t&, int64_t, int64_t) override { Kind("integer"); }
    void Text(std::string&) override { Kind("text"); }
    void Choice(size_t&, std::span<const std::string_view> choices) override {
        std::vector<std::string> quoted;
        for (const std::string_view each : choices) quoted.push_back("`" + std::string(each) + "`");
        Kind(Join(quoted, " or "));
    }
    void Numbers(std::span<float> values) override {
        Kind(values.size() == 1 ? "number" : std::to_string(values.size()) + " numbers");
    }
    void Colour(Color&) override { Kind("colour"); }
    void Rotation(Quaternion&) override { Kind("rotation"); }
    // Writes the length into the component itself, which is harmless because Table describes
    // throwaway objects. The kind "list" stands only until the item is left.
    void ListLength(size_t& length) override {
        length = 1;
        Kind("list");
    }
    // Without a type the link names an object. A type that is not in the catalog has no name to
    // show and is called "component".
    void Link(Object*&, const ComponentType* type) override {
        const auto found = type ? names.find(type) : names.end();
        Kind(!type ? "object" : found != names.end() ? found->second : "component");
    }
    void AssetLink(std::shared_ptr<Asset>&, const std::type_info& type) override { Kind(ReadableName(type)); }

private:
    struct Field {
        std::string name;  // empty for an item of a list
        std::string kind;
        std::vector<std::string> parts;
    };

    void Kind(std::string kind) { open.back().kind = std::move(kind); }

    const std::map<const ComponentType*, std::string>& names;
    // Starts with one element, the root, which has no name and is never left; its parts are the
    // component's own fields.
    std::vector<Field> open{1};
};

std::string Table() {
    std::map<const ComponentType*, std::string> names;
    // All names are gathered before any component is described, since a link may point to a type
    // that comes later in the catalog.
    for (const auto& [name, type] : Slot<ComponentCatalog>().Types()) names[type] = name;
    std::string table(Heading);
    for (const auto& [name, type] : Slot<ComponentCatalog>().Types()) {
        SceneObject& holder = SceneObject::CreateTemplate("fields of " + name);
        FieldLister lister(names);
        holder.AddComponent(*type).Describe(lister);
        const std::string fields = lister.Text();
        table += "| `" + name + "` | " + (fields.empty() ? "none" : fields) + " |\n";
        // Destroyed at once, because no frame is stepped here that could clear up the holders.
        DestroyImmediate(&holder);
    }
    return table;
}

using TemplateFields = EngineTest;

TEST_F(TemplateFields, EveryComponentsFieldsAreInTheDocument) {
    WireHost();
    const std::string document = TORVANE_DOCS "/bundles.md";
    const std::string text = Files::ReadText(document);
    // Only the heading's first line is searched for, so the section is still found after the text
    // below it has changed.
    const size_t start = text.find(Heading.substr(0, Heading.find('\n')));
    ASSERT_NE(start, std::string::npos) << document << " has no heading " << Heading.substr(0, Heading.find('\n'));
    const std::string written = text.substr(0, start) + Table();
    // With the variable set, the file is rewritten before it is read again, so the comparison then
    // sees the new table.
    if (std::getenv("TORVANE_UPDATE_DOCS")) Files::Replace(document, written);
    EXPECT_TRUE(Files::ReadText(document) == written) << "Run TORVANE_UPDATE_DOCS=1 ./test -R TemplateFields";
}

}  // namespace
}  // namespace torvane

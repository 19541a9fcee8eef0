// docs/script-surface.md is written from the bindings, and this test keeps it so.
#include <cstdlib>

#include "base/files.h"
#include "base/text.h"
#include "binding/surface.h"
#include "boot/wiring.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

// This text is part of the comparison, so a change to it makes the document out of date just as a
// change to a binding does.
constexpr std::string_view Preface = R"(# The script surface

Every class and member that a script can reach, as the bindings have them. [scripts.md](scripts.md) says how values cross;
what a member does is in the other pages of this folder and in the header of its class. Parameters are named here where
the binding names them, and else in that header.

`.name` belongs to the class and `:name` to an instance; a property of an instance is read with a dot all the same.
`?` also takes or gives `nil`. A class has the members of the one after its colon.

<!-- Written by the test ScriptSurface: after a change to the bindings, run TORVANE_UPDATE_DOCS=1 ./test -R ScriptSurface -->
)";

// Turns the bound classes into the text of the document. It keeps pointers into the surface, which
// must therefore outlive it.
class Listing {
public:
    // All names are gathered before any text is made, because a member may use a class that comes
    // later. The map sorts by full name, so the order of binding does not show in the document.
    explicit Listing(const ScriptSurface& surface) {
        for (const ClassInfo& info : surface.Classes()) {
            classes[info.space + "." + info.name] = &info;
            names[info.type] = info.name;
        }
    }

    std::string Text() {
        std::string text(Preface);
        for (const auto& [name, info] : classes) {
            place = name;
            text += "\n## " + name + (info->baseType ? " : " + NameOf({nullptr, info->baseType}) : "") + "\n";
            const std::string lines = Lines(*info);
            if (!lines.empty()) text += "\n```\n" + lines + "```\n";
        }
        return text;
    }

private:
    std::string Lines(const ClassInfo& info) {
        std::string lines = Lines(info.name, info.constructor, 0);
        for (const auto& [name, value] : info.enumerators) lines += "." + name + " = " + std::to_string(value) + "\n";
        for (const auto& [name, member] : info.staticMembers) lines += Lines("." + name, member, 0);
        for (const auto& [name, member] : info.instanceMembers) {
            // An operator takes both operands as parameters, so nothing is hidden and it gets no
            // colon. Any other instance member hides its first parameter, the object.
            lines += member.kind == MemberInfo::Kind::Operator ? Lines(name, member, 0) : Lines(":" + name, member, 1);
        }
        return lines;
    }

    // The first `hidden` parameters are the object.
    std::string Lines(const std::string& name, const MemberInfo& member, size_t hidden) {
        // A getter marks a property, which is listed by its type alone; the setter decides only
        // whether it is read-only.
        if (member.getter.call) {
            return name + "  " + NameOf(member.getter.result) + (member.setter.call ? "\n" : ", read-only\n");
        }
        if (member.setter.call) return name + "  " + NameOf(member.setter.parameters.back().type) + ", write-only\n";

        std::string lines;
        for (const Overload& overload : member.overloads) {
            std::vector<std::string> types;
            for (const Parameter& each : overload.parameters.subspan(hidden)) types.push_back(NameOf(each.type));
            const auto& names = overload.parameterNames;
            // The names leave out the object, so they are counted against the types that remain
            // after the hidden ones. Either all of these are named or none.
            EXPECT_TRUE(names.empty() || names.size() == types.size()) << place << name << " names some parameters";
            for (size_t i = 0; i < names.size() && i < types.size(); ++i) types[i] = names[i] + ": " + types[i];
            // A result with neither word nor class is no result. A constructor's is left out, as
            // it would only repeat the class.
            const bool gives =
                (overload.result.word || overload.result.boundClass) && member.kind != MemberInfo::Kind::Constructor;
            lines += name + "(" + Join(types, ", ") + ")" + (gives ? " -> " + NameOf(overload.result) : "") + "\n";
        }
        return lines;
    }

    std::string NameOf(const TypeName& type) {
        const std::string suffix = type.nullable ? "?" : "";
        if (!type.boundClass) return type.word + suffix;
        // A signature that uses an unbound class would give scripts a value they cannot name, so
        // it fails here with the class and the place.
        EXPECT_TRUE(names.contains(type.boundClass))
            << place << " uses " << type.boundClass->name() << ", which is not bound";
        return names[type.boundClass] + suffix;
    }

    std::map<std::string, const ClassInfo*> classes;
    std::map<const std::type_info*, std::string> names;
    std::string place;
};

using ScriptSurfaceTest = EngineTest;

// WireHost makes the bindings that the program itself uses, so the listing covers what its scripts
// can reach.
TEST_F(ScriptSurfaceTest, EveryTypeIsBoundAndTheDocumentIsCurrent) {
    WireHost();
    const std::string listing = Listing(Slot<ScriptSurface>()).Text();
    const std::string document = TORVANE_DOCS "/script-surface.md";
    // The update comes before the comparison, so a run that rewrites the document also passes.
    if (std::getenv("TORVANE_UPDATE_DOCS")) Files::Replace(document, listing);
    // Comparing inside EXPECT_TRUE keeps a failure to the hint, where EXPECT_EQ would print both
    // documents.
    EXPECT_TRUE(Files::ReadText(document) == listing) << "Run TORVANE_UPDATE_DOCS=1 ./test -R ScriptSurface";
}

}  // namespace
}  // namespace torvane

/*
 * Collects the classes and members that scripts may use, as descriptions held by the surface.
 * Space::Open finds or adds a class, and AddOverload and AddProperty file members in it through
 * OpenMember, which refuses clashes. The ScriptSurface constructor binds the action, event and
 * routine types itself, before any binder can be given the surface.
 */
#include "binding/surface.h"

#include <algorithm>
#include <cstring>

#include "binding/script_routine.h"

namespace torvane {

std::shared_ptr<const void> detail::KeepBytes(const void* callable, size_t size) {
    // Whole max_align_t units give the copy suitable alignment, and the added one covers the
    // remainder: 40 bytes in units of 16 take 3. No copy constructor or destructor of the callable
    // runs, so it must be trivially copyable.
    const auto copy = std::make_shared<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
    std::memcpy(copy.get(), callable, size);
    return copy;
}

namespace {

MemberInfo& OpenMember(ClassInfo& info, MemberInfo::Kind kind, std::string_view name) {
    using enum MemberInfo::Kind;
    if (kind == Constructor) return info.constructor;

    auto& members = kind == Static || kind == StaticProperty ? info.staticMembers : info.instanceMembers;
    const auto [entry, isNew] = members.try_emplace(std::string(name), kind, info.name + "." + std::string(name));
    // A repeated method name adds an overload; a repeated property, or a name reused for another
    // kind, throws. Static and instance members have separate maps and may share names.
    if (!isNew && (entry->second.kind != kind || kind == Property || kind == StaticProperty)) {
        throw InvalidOperationException(entry->second.qualifiedName + " is bound twice");
    }
    return entry->second;
}

}  // namespace

void detail::AddOverload(ClassInfo& info, MemberInfo::Kind kind, std::string_view name, Overload overload) {
    OpenMember(info, kind, name).overloads.push_back(std::move(overload));
}

void detail::AddProperty(ClassInfo& info, MemberInfo::Kind kind, std::string_view name, Overload getter,
                         Overload setter) {
    MemberInfo& member = OpenMember(info, kind, name);
    member.getter = std::move(getter);
    member.setter = std::move(setter);
}

ClassInfo& ScriptSurface::Space::Open(std::string_view name, ClassInfo::Kind kind, const std::type_info* type) const {
    for (ClassInfo& info : surface.classes) {
        const bool sameName = info.space == spaceName && info.name == name;
        // Reopening a class returns its existing entry, and a null `type` matches on the name
        // alone. One name for two types, or one type under two names, throws.
        if (sameName && (info.type == type || !type)) return info;
        if (sameName || (type && info.type == type)) throw InvalidOperationException(info.name + " is bound twice");
    }
    ClassInfo& info = surface.classes.emplace_back(kind, spaceName, std::string(name), type);
    info.constructor.qualifiedName = name;
    return info;
}

ScriptSurface::ScriptSurface() {
    Ploxa()
        .Class<ScriptAction>("Action")
        .Operator("__call", &ScriptAction::Invoke)
        .Operator("__add", [](ScriptAction& self, const LuaValue& handler) { return self.Combined(handler, true); })
        .Operator("__sub", [](ScriptAction& self, const LuaValue& handler) { return self.Combined(handler, false); });
    Ploxa()
        .Class<ScriptEvent>("Event")
        .Method("AddListener", [](ScriptEvent& self, const LuaValue& handler) { self.change(handler, true); },
                {"handler"})
        .Method("RemoveListener", [](ScriptEvent& self, const LuaValue& handler) { self.change(handler, false); },
                {"handler"})
        .Method("RemoveAllListeners", [](ScriptEvent& self) { self.set(nullptr); })
        .Method("Invoke",
                [](ScriptEvent& self, const LuaVarargs& arguments) {
                    // An event without an action does nothing when invoked.
                    if (const auto action = self.get().As<std::shared_ptr<ScriptAction>>()) action->Invoke(arguments);
                },
                {"arguments"});
    // Bound without members: a script can just hand it on, for instance to StartRoutine.
    Ploxa().Class<ScriptRoutine>("Routine");
}

}  // namespace torvane

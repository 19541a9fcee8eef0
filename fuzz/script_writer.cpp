/*
 * Turns the bytes of one step into the text of one Lua statement. The writer's constructor reads
 * the component catalog and the script surface once and links the classes into a graph: which
 * members a class has, what produces an instance of it, and which classes descend from it. For
 * each statement a short-lived Statement walks that graph, and whenever a member needs an owner or
 * an argument it writes another expression inside the first. Every decision is drawn from the same
 * Choices in the order the code asks, so adding, removing or moving a draw changes the script that
 * a stored input gives. The text leans on Lua functions such as keep, old, whole and run, which
 * must exist before it is executed.
 */
#include "script_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/pattern.h"
#include "binding/surface.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace torvane::fuzz {
namespace {

using Kind = MemberInfo::Kind;

// Bounds the two ways an expression can grow without end: producers that need producers in New,
// and callbacks that return callbacks in Callback.
constexpr int MaxNesting = 4;

// clang-format off
constexpr const char* PlainIntegers[] = {"0", "1", "2", "3", "5", "10", "64", "100"};
// These crowd around the limits of 8, 16, 32 and 64 bits. They are Lua source rather than C++
// numbers: the least 64-bit integer has to be named, since Lua reads its digits as a float.
constexpr const char* OddIntegers[] = {
    "-1", "-2", "31", "32", "255", "1000", "65535", "65536", "1000000", "1073741824", "2147483646", "2147483647",
    "-2147483647", "-2147483648", "4294967295", "math.maxinteger", "math.mininteger", "253402300800"};
constexpr const char* PlainNumbers[] = {"0", "1", "0.5", "0.05", "2", "30", "100", "300"};
// Some of these fit a double but not a float: 1e308 becomes infinite there, and 1e-45 is near the
// least a float can hold. 3e9 is past 32-bit integers and 1e19 past 64-bit ones. In Lua 0/0 is not
// a number and 1/0 is infinity.
constexpr const char* OddNumbers[] = {
    "-1", "-0.0", "-100", "1e-45", "1e-30", "1e-6", "1e6", "3e9", "-3e9", "1e19", "3e38", "-3e38", "1e308", "0/0", "1/0"};

// Any member may take a text for a path, or join it to one. These all stay inside the scratch folder, which is the
// working folder: none is empty, starts at the root or climbs. No address among them is mapped or loopback.
constexpr const char* Texts[] = {
    "'probe'", "'probe.png'", "'probe.bytes'", "'probe.wav'", "'probe.assetbundle'", "'probe.probe'", "'probe/probe'",
    "'folder/'", "'missing'", "'1'", "'-1'", "'99999999999999999999'", "'1|1|1|0|20|0'", "'a\\0b'", "'%s%n{}'", "' '",
    "'\\u{4E2D}\\u{1F004}e\\u{301}'", "'\\xff\\xfe'", "('w'):rep(20000)", "('\\u{1F004} '):rep(300)", "'a\\r\\nb: c'",
    "'{\"uid\":1,\"message\":[]}'", "'[1]'", "'<b>[smile]<quad name=probe size=40 width=1 />'", "'select 1'",
    "'begin'", "'https://files.example/probe.png'", "'wss://game.example/game'", "'file://' .. scratch .. '/probe.png'",
    "'file://' .. scratch .. '/probe.bytes'", "'pk/0'", "'UI/Default'", "'_MainTex'", "'chat'", "'history'", "'Canvas'",
    "'2026-02-28 23:59:59'", "'yyyy-MM-dd'", "'0123456789abcdef'"};

// Values that seldom suit a parameter. The length of the table with the gaps may be read as 2, 4
// or 8, as each is followed by nil, and the last table raises an error when it is indexed for a
// missing key, measured or turned into text.
constexpr const char* Strangers[] = {
    "nil", "true", "1.5", "{}", "io.stdout", "print", "coroutine.create(print)", "Ploxa.Image", "Host.Util",
    "{[1] = 1, [2] = 2, [4] = 4, [8] = 8}", "setmetatable({}, {__index = error, __len = error, __tostring = error})"};
// clang-format on

// The members that are known to keep their texts away from files, and so may be given any.
bool TakesAnyText(const MemberInfo& member) {
    // A member that matches can get the raw bytes of AnyText, which may spell a path that leaves
    // the scratch folder. Look at what a member does with its text before adding it; the others
    // get the fixed Texts.
    static const Pattern Names(
        R"((Text|TextMesh|InputField|NativeEditBox|ChatInputBox|KeyBoard|KeyBoardRich|ByteBuffer|ZlibManager|)"
        R"(FilterKeyWords|Transform)\..*|Util\.(md5|GetStrHashCode|AES..crypt|Encrypt|DecompressBytes|StringToInt|)"
        R"(Uid|GetSpellCode|GetCharSpellCode|UTF8_TO_GB2312|CheckNameRule|CheckMobliePhoneV2|GetStringLength|)"
        R"(GetLimitString|CheckTextLength|FilterKeyWordReplace|GetTextWidth))");
    return Names.Matches(member.qualifiedName);
}

bool IsProperty(const MemberInfo& member) {
    return member.kind == Kind::Property || member.kind == Kind::StaticProperty;
}

}  // namespace

// The step's own bytes come first, as they stand. Past their end the top byte of a product of
// their hash and the place serves instead, so a long statement never runs out, but a change to one
// byte may change all of these later draws. std::hash promises equal results only within one run
// of the program.
uint8_t Choices::Next() {
    const size_t place = used++;
    if (place < bytes.size()) return static_cast<uint8_t>(bytes[place]);
    return static_cast<uint8_t>((std::hash<std::string_view>()(bytes) + place) * 0x9e3779b97f4a7c15 * place >> 56);
}

// Uses one byte for a limit up to 256 and two above it, the low one first: for a limit of 300 the
// bytes 10 and 2 give 10 + 512 = 522, and 522 % 300 = 222. AddSteps lays out the class index in
// the same order. The limit must not be 0, so a list given to From must not be empty.
size_t Choices::Below(size_t limit) {
    const size_t low = Next();
    return (limit > 256 ? low + 256 * Next() : low) % limit;
}

// Serves for one statement only. It refers to the writer, the class and the choices without owning
// them, so it must not outlive the call that made it.
class ScriptWriter::Statement {
public:
    Statement(const ScriptWriter& writer, const Class& subject, Choices& choices, size_t step, size_t stepCount)
        : writer(writer), subject(subject), choices(choices), step(step), stepCount(stepCount) {}

    // A property with a setter is assigned four times in five; otherwise the member is read or
    // called.
    std::string Use() {
        if (subject.members.empty()) return "";
        const Member& member = choices.From(subject.members);
        const MemberInfo& info = *member.info;
        if (IsProperty(info) && info.setter.call && !choices.OneIn(5)) {
            // The owner is written before the value is drawn, which fixes which bytes each gets;
            // C++ leaves the order of a call's arguments open. The value is the setter's last
            // parameter.
            const std::string target = Owner(member, subject);
            return fmt::format("local owner = {} owner.{} = {}", target, member.name,
                               Argument(info.setter.parameters.back().type, info));
        }
        const std::string result = Result(member, subject);
        // Reading an event alone would run nothing later, so a listener is put on it.
        if (info.getter.result.boundClass == &typeid(ScriptEvent)) {
            return fmt::format("keep({}):AddListener({})", result, Callback());
        }
        // A coroutine has a Lua state of its own, so now and then the call reaches the host from a
        // state other than the main one.
        if (choices.OneIn(30)) return fmt::format("coroutine.wrap(function() keep({}) end)()", result);
        return fmt::format("keep({})", result);
    }

    // Cases 6 and 7 both fall to the default, so destruction comes up twice as often as any other
    // kind.
    std::string Mischief() {
        switch (choices.Below(8)) {
            case 0:
                return "collectgarbage()";
            case 1:
                // Nothing holds the table, so its callback runs at some later collection, in the
                // midst of whatever happens to allocate then.
                return fmt::format("setmetatable({{}}, {{__gc = {}}})", Callback());
            case 2:
                return "onHostCall = " + Callback();
            case 3:
                return fmt::format("whole('{}')", choices.From(writer.templates));
            case 4:
                return fmt::format("keep({}:AddComponent({}))", Old("SceneObject"),
                                   choices.From(writer.components)->path);
            case 5:
                return fmt::format("{}:SetActive({})", Old("SceneObject"), choices.OneIn(2));
            default:
                return Destruction();
        }
    }

private:
    std::string Old(std::string_view name) {
        return fmt::format("old('{}', {})", name, choices.OneIn(3) ? choices.Below(32) : 0);
    }

    // Two times in three the victim is of the statement's own class, so a callback often destroys
    // an instance of the very class whose member is still running.
    std::string Destruction() {
        const std::string victim = Old(choices.OneIn(3) ? "Object" : subject.info.name);
        const char* const ways[] = {"destroy", "Ploxa.Object.Destroy", "Ploxa.Object.DestroyImmediate"};
        return fmt::format("{}({})", choices.From(ways), victim);
    }

    // A call of the member, or a reading of it.
    std::string Result(const Member& member, const Class& type) {
        const MemberInfo& info = *member.info;
        if (IsProperty(info)) return fmt::format("{}.{}", Owner(member, type), member.name);
        // An instance method's first parameter is the owner, which the colon passes, so only that
        // case drops it. Constructors, statics and operators get the whole list.
        const auto parameters = choices.From(info.overloads).parameters;
        if (info.kind == Kind::Constructor) return fmt::format("{}({})", type.path, Arguments(parameters, info));
        if (info.kind == Kind::Static)
            return fmt::format("{}.{}({})", type.path, member.name, Arguments(parameters, info));
        if (info.kind == Kind::Operator) {
            // This instance only leads to the metatable. The operands are drawn separately, so the
            // operator may be called on quite different values. debug.getmetatable also gets past
            // a __metatable field, which would hide the table from getmetatable.
            const std::string instance = Instance(type);
            return fmt::format("debug.getmetatable({}).{}({})", instance, member.name, Arguments(parameters, info));
        }
        const std::string owner = Owner(member, type);
        return fmt::format("{}:{}({})", owner, member.name, Arguments(parameters.subspan(1), info));
    }

    std::string Owner(const Member& member, const Class& type) {
        return member.info->kind == Kind::StaticProperty ? type.path : Instance(type);
    }

    std::string Arguments(std::span<const Parameter> parameters, const MemberInfo& member) {
        std::vector<std::string> arguments;
        for (const Parameter& parameter : parameters) arguments.push_back(Argument(parameter.type, member));
        return fmt::format("{}", fmt::join(arguments, ", "));
    }

    // The order of the tests matters: nil and the odd stranger come before the declared type is
    // looked at, and a class known to the writer comes before the word. A word not listed here
    // gets a sequence or anything at all.
    std::string Argument(const TypeName& type, const MemberInfo& member) {
        if (type.nullable && choices.OneIn(8)) return "nil";
        if (choices.OneIn(64)) return Anything();
        const std::string_view word = type.word ? type.word : "";
        const auto bound = type.boundClass ? writer.byType.find(*type.boundClass) : writer.byType.end();
        if (bound != writer.byType.end()) return Instance(*bound->second);
        if (word == "boolean") return choices.OneIn(2) ? "false" : "true";
        if (word == "integer") return Integer();
        if (word == "number") return Number();
        // The draw stands before the check, so it uses up a byte whether or not the member may
        // take any text.
        if (word == "string" || word == "bytes") return choices.OneIn(2) && TakesAnyText(member) ? AnyText() : Text();
        if (word == "function") return Callback();
        if (word == "component class") return choices.From(writer.components)->path;
        // Here and in Sequence `at` throws if the surface does not bind the class, so SceneObject
        // and Vector3 must stay bound.
        if (word == "object or component") return Instance(*writer.byType.at(typeid(SceneObject)));
        if (word == "sequence") return Sequence();
        if (word == "table") return fmt::format("{{[{}] = 'probe'}}", Text());
        return choices.OneIn(3) ? Sequence() : Anything();
    }

    std::string Integer() { return choices.OneIn(3) ? choices.From(OddIntegers) : choices.From(PlainIntegers); }
    std::string Number() { return choices.OneIn(3) ? choices.From(OddNumbers) : choices.From(PlainNumbers); }
    // 'probe' gets an extra third of the draws because the sample assets and most objects in the
    // sample templates go by that name.
    std::string Text() { return choices.OneIn(3) ? Texts[0] : choices.From(Texts); }

    std::string AnyText() {
        std::string literal = "'";
        const uint8_t mask = choices.OneIn(4) ? 0xff : 0x7f;
        // Takes the last 0 to 7 bytes of the step: a draw of 3 starts at 16 - 3 = 13 and leaves
        // three. The step must have all its Size bytes, or substr may throw. Writing each as an
        // escape keeps quotes, line ends and zeros from ending the literal, and the mask 0x7f
        // keeps three texts in four to ASCII.
        for (const char byte : choices.Bytes().substr(Choices::Size - choices.Below(8))) {
            literal += fmt::format("\\x{:02x}", byte & mask);
        }
        return literal + "'";
    }

    std::string Anything() {
        switch (choices.Below(6)) {
            case 0:
                return Integer();
            case 1:
                return Number();
            case 2:
                return Text();
            case 3:
                return Callback();
            case 4:
                return Old(choices.OneIn(2) ? "Object" : choices.From(writer.classes).info.name);
            default:
                return choices.From(Strangers);
        }
    }

    // The item is written once and evaluated once, before times receives it, so even a count of 40
    // adds little to the script.
    std::string Sequence() {
        const size_t counts[] = {0, 1, 2, 3, 9, 40};
        const size_t count = choices.From(counts);
        const std::string item = choices.OneIn(3) ? Instance(*writer.byType.at(typeid(Vector3))) : Anything();
        return fmt::format("times({}, {})", count, item);
    }

    std::string Callback() {
        std::string body;
        switch (choices.Below(10)) {
            case 0:
                body = "error('probe')";
                break;
            case 1:
                body = "coroutine.yield()";
                break;
            case 2:
                body = fmt::format("run({})", step);
                break;
            case 3:
                body = "destroy(...)";
                break;
            case 4:
            case 5:
                body = Destruction();
                break;
            case 6:
                // Unlike New, this never lowers nesting again. From 0, four values are returned in
                // one statement and the fifth is nil, and New has fewer levels left for the rest
                // of it.
                body = fmt::format("return {}", ++nesting > MaxNesting ? "nil" : Anything());
                break;
            default:
                // Picks a step from 8 before this one to 7 after it, wrapping at the ends. Adding
                // 8 * stepCount keeps the unsigned sum from falling below zero: step 2 of 10 with
                // a draw of 1 gives 2 + 1 + 80 - 8 = 75, so step 5, which is 5 before the start.
                // stepCount must be at least 1.
                body = fmt::format("run({})", (step + choices.Below(16) + 8 * stepCount - 8) % stepCount);
        }
        return fmt::format("callback(function(...) {} end)", body);
    }

    // One from the pool, or a new one.
    std::string Instance(const Class& type) {
        const ClassInfo& info = type.info;
        if (info.kind == ClassInfo::Kind::Enum) {
            const auto chosen = static_cast<int>(choices.Below(info.enumerators.size()));
            return fmt::format("{}.{}", type.path, std::next(info.enumerators.begin(), chosen)->first);
        }
        const bool isValue = info.kind == ClassInfo::Kind::Value;
        const bool fresh = isValue ? !choices.OneIn(4) : choices.OneIn(12);
        // Written even when the pool is asked, as what follows `or`; Lua evaluates it only if old
        // gives nothing. The parentheses let a method call follow: `(nil):Name()` compiles and
        // fails when run, while `nil:Name()` would keep the whole script from compiling.
        const std::string made = New(type);
        return fresh ? fmt::format("({})", made) : fmt::format("({} or {})", Old(info.name), made);
    }

    std::string New(const Class& type) {
        // A class that nothing produces may be served by one of its heirs. This does not count as
        // nesting, as each such step goes further down the class tree and so must end.
        if (type.producers.empty() && !type.heirs.empty() && choices.OneIn(2)) return New(*choices.From(type.heirs));
        if (type.info.component && type.info.component->create && (type.producers.empty() || !choices.OneIn(4))) {
            if (choices.OneIn(4)) return fmt::format("bare({})", type.path);
            return fmt::format("whole('{}', {})", type.info.name, type.path);
        }
        if (type.info.type == &typeid(SceneObject) && !choices.OneIn(4)) return "bare(Ploxa.Image).SceneObject";
        // The expression ends here with nil, when nothing gives an instance or the nesting is at
        // its most.
        if (type.producers.empty() || nesting >= MaxNesting) return "nil";

        ++nesting;
        const Member constructor{&type, "", &type.info.constructor};
        const bool constructs = !type.info.constructor.overloads.empty() && !choices.OneIn(4);
        // A producer may be a member of quite another class, so writing it can call for an
        // instance of that class, and so come back here one level deeper.
        const Member& producer = constructs ? constructor : choices.From(type.producers);
        const std::string made = fmt::format("keep({})", Result(producer, *producer.owner));
        --nesting;
        return made;
    }

    const ScriptWriter& writer;
    const Class& subject;
    Choices& choices;
    const size_t step, stepCount;
    // How many producers are being written inside one another, plus the values that callbacks have
    // returned so far.
    int nesting = 0;
};

ScriptWriter::ScriptWriter() {
    for (const auto& [name, type] : Slot<ComponentCatalog>().Types()) templates.push_back(name);
    for (const ClassInfo& info : Slot<ScriptSurface>().Classes())
        classes.push_back({info, info.space + "." + info.name});
    // The list of classes is complete by now, so its elements no longer move and pointers to them
    // stay good. For the same reason a writer must not be copied: the copy's pointers would lead
    // into the first one's classes.
    for (Class& type : classes) {
        if (type.info.type) byType[*type.info.type] = &type;
        if (type.info.component) components.push_back(&type);
        if (!type.info.constructor.overloads.empty()) type.members.push_back({&type, "", &type.info.constructor});
        for (const auto* members : {&type.info.instanceMembers, &type.info.staticMembers}) {
            for (const auto& [name, member] : *members) type.members.push_back({&type, name, &member});
        }
    }
    // A second pass, since a member may produce a class that comes later in the list. For methods
    // the first overload's result speaks for all of them.
    for (Class& type : classes) {
        for (const Member& member : type.members) {
            const MemberInfo& info = *member.info;
            const std::type_info* result = info.kind == Kind::Constructor ? type.info.type
                                           : IsProperty(info)             ? info.getter.result.boundClass
                                                                          : info.overloads[0].result.boundClass;
            if (result && byType.contains(*result)) byType[*result]->producers.push_back(member);
        }
        for (const Class* step = &type; step; step = step->info.baseType ? byType[*step->info.baseType] : nullptr) {
            type.lineage.push_back(step);
        }
    }
    // What a class inherits may act differently on it, and an instance of it serves for its bases.
    for (Class& type : classes) {
        for (const Class* base : std::span(type.lineage).subspan(1)) {
            // The walk stops at these two, so their members are not repeated in every class below,
            // and they gain no heirs or producers here.
            if (base->info.type == &typeid(Component) || base->info.type == &typeid(Object)) break;
            // The heir is noted as the owner, so the member is called on an instance of the heir.
            // Had these been added before producers were gathered, one inherited method would
            // count again for each heir.
            for (const auto& [name, member] : base->info.instanceMembers)
                type.members.push_back({&type, name, &member});
            byType[*base->info.type]->heirs.push_back(&type);
            // A producer can reach a base more than once, by way of a class in between, which only
            // makes it likelier to be drawn.
            std::ranges::copy(type.producers, std::back_inserter(byType[*base->info.type]->producers));
        }
    }
}

size_t ScriptWriter::MemberCount(size_t classIndex) const { return classes[classIndex].members.size(); }

std::map<std::string, std::vector<std::string>> ScriptWriter::Lineage() const {
    std::map<std::string, std::vector<std::string>> names;
    for (const Class& type : classes) {
        // Each class comes first in its own list, then its bases from the nearest up. The names
        // are without their space, as old and whole are given them.
        for (const Class* step : type.lineage) names[type.info.name].push_back(step->info.name);
    }
    return names;
}

std::string ScriptWriter::Use(size_t classIndex, Choices& choices, size_t step, size_t stepCount) const {
    return Statement(*this, classes[classIndex], choices, step, stepCount).Use();
}

std::string ScriptWriter::Mischief(size_t classIndex, Choices& choices, size_t step, size_t stepCount) const {
    return Statement(*this, classes[classIndex], choices, step, stepCount).Mischief();
}

}  // namespace torvane::fuzz

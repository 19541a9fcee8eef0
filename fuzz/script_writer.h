// Turns bytes into Lua statements that use the running engine's script surface, with the help of prelude.lua.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "binding/class_info.h"

namespace torvane::fuzz {

// The decisions of one step, drawn from its few bytes. Each of the first depends on one byte alone, so that a small
// change of the input is a small change of the script.
class Choices {
public:
    static constexpr size_t Size = 16;

    explicit Choices(std::string_view bytes) : bytes(bytes) {}

    size_t Below(size_t limit);
    bool OneIn(size_t times) { return Below(times) == times - 1; }
    template <class List>
    const auto& From(const List& list) {
        return std::data(list)[Below(std::size(list))];
    }
    std::string_view Bytes() const { return bytes; }

private:
    uint8_t Next();

    std::string_view bytes;
    size_t used = 0;
};

class ScriptWriter {
public:
    // Copies what it needs, and so outlives the engine.
    ScriptWriter();

    size_t ClassCount() const { return classes.size(); }
    size_t MemberCount(size_t classIndex) const;
    // The first argument of prelude.lua.
    std::map<std::string, std::vector<std::string>> Lineage() const;

    // A statement that uses a member of the class with that index. Its callbacks may run any of the steps.
    std::string Use(size_t classIndex, Choices& choices, size_t step, size_t stepCount) const;
    // A statement of another kind: it destroys something, or lies in wait.
    std::string Mischief(size_t classIndex, Choices& choices, size_t step, size_t stepCount) const;

private:
    class Statement;

    struct Class;
    struct Member {
        const Class* owner;
        std::string name;
        const MemberInfo* info;
    };
    struct Class {
        ClassInfo info;
        std::string path;  // from the global table
        std::vector<const Class*> lineage;
        std::vector<const Class*> heirs;
        std::vector<Member> members;    // its own, and those of its nearer bases
        std::vector<Member> producers;  // whatever gives an instance of it
    };

    std::vector<Class> classes;
    std::map<std::type_index, Class*> byType;
    std::vector<const Class*> components;
    std::vector<std::string> templates;
};

}  // namespace torvane::fuzz

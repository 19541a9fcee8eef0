/*
 * Reduces the names of a Lua module to one checked identity, and pairs a module's source with the
 * name that Lua reports it under.
 */
#include "lua/module_source.h"

#include "base/errors.h"
#include "base/text.h"

namespace torvane {

std::string LuaModuleName::Canonicalize(std::string_view name) {
    if (name.empty() || Contains(name, "..") || Contains(name, "\\") || name.starts_with('/')) {
        throw ArgumentException("Invalid Lua module name");
    }
    // Replacing comes before splitting, so "Logic.Game" gives "Logic/Game", while "Logic//Game"
    // leaves an empty segment and is refused.
    std::string identity = ReplaceAll(name, ".", "/");
    for (const std::string_view segment : Split(identity, "/")) {
        if (segment.empty()) throw ArgumentException("Empty Lua module path segment");
        for (const char32_t c : ToCodePoints(segment)) {
            if (!IsLetterOrDigit(c) && c != '-' && c != '_') {
                throw ArgumentException("Invalid Lua module path character");
            }
        }
    }
    return identity;
}

std::string_view LuaModuleName::WithoutExtension(std::string_view name) {
    constexpr std::string_view extension = ".lua";
    // At most one extension goes: "a.lua.lua" becomes "a.lua".
    if (name.ends_with(extension)) name.remove_suffix(extension.size());
    return name;
}

LuaModuleSource::LuaModuleSource(Bytes utf8Source, std::string sourceName, std::string version)
    : Utf8Source(std::move(utf8Source)), SourceName(std::move(sourceName)), Version(std::move(version)) {
    if (SourceName.empty()) throw ArgumentException("Source name required");
}

}  // namespace torvane

// Where Lua modules come from, as the runtime sees it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace torvane {

namespace LuaModuleName {

// A module's identity: its name with "/" for every ".", so that "Logic.Game" and "Logic/Game" are one module.
// ArgumentException unless the name is a relative path whose segments hold only letters, digits, "-" and "_".
std::string Canonicalize(std::string_view name);

// The name of a module's file, or of the module, without a final ".lua".
std::string_view WithoutExtension(std::string_view name);

}  // namespace LuaModuleName

// Whether a chunk is precompiled. Lua does not verify such chunks, so none is ever run.
inline bool IsLuaBytecode(std::string_view chunk) { return chunk.starts_with('\x1B'); }

struct LuaModuleSource {
    // ArgumentException for an empty `sourceName`.
    LuaModuleSource(Bytes utf8Source, std::string sourceName, std::string version = "");

    const Bytes Utf8Source;
    const std::string SourceName;  // the chunk name under which Lua compiles and reports the module
    const std::string Version;     // of the package it came from; may be empty
};

class ILuaModuleLoader {
public:
    virtual ~ILuaModuleLoader() = default;
    // Nothing when there is no such module.
    virtual std::optional<LuaModuleSource> Load(std::string_view canonicalName) const = 0;
};

class ILuaModuleCatalog : public ILuaModuleLoader {
public:
    virtual std::vector<std::string> GetModuleNames() const = 0;
};

class IVersionedLuaModuleCatalog : public ILuaModuleCatalog {
public:
    virtual const std::string& Version() const = 0;
};

}  // namespace torvane

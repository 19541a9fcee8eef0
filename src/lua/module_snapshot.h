// The scripts of one content package, read and checked once and then frozen in memory: the host opens no script file
// while the game runs. Any thread may build or read a snapshot.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "lua/module_source.h"

namespace torvane {

class LuaModuleSnapshot final : public IVersionedLuaModuleCatalog {
public:
    // Drops byte-order marks and blanks a first line that starts with "#!". ArgumentException for a version that is
    // not one line, a bad or repeated name, or bytecode; FormatException for a source that is not UTF-8.
    LuaModuleSnapshot(std::string version, const std::map<std::string, Bytes>& decodedModules);

    const std::string& Version() const override { return version; }
    std::vector<std::string> GetModuleNames() const override;
    std::optional<LuaModuleSource> Load(std::string_view name) const override;
    int Count() const { return static_cast<int>(modules.size()); }

private:
    std::string version;
    std::map<std::string, std::string> modules;
};

// Reads the modules that a folder's "files.txt" lists, in lines of the form "lua/Logic/Game.lua|<MD5>".
namespace IndexedLuaSourceSnapshot {

inline constexpr std::string_view IndexFileName = "files.txt";
inline constexpr uint64_t MaxIndexBytes = 4 << 20;
inline constexpr uint64_t MaxModuleBytes = 16 << 20;
inline constexpr uint64_t MaxSourceBytes = 128 << 20;

// Whether `bytes` are the signed content of the file at `path`, which is relative to the root.
using VerifySignedBytes = std::function<bool(std::string_view path, ByteView bytes)>;

// The root is an absolute path. `verifySignedBytes`, if given, is shown the index and then each module, several at
// once on other threads, and the very bytes that it has seen are the ones kept. InvalidDataException for a package that
// breaks a rule or has no "Main".
std::shared_ptr<LuaModuleSnapshot> Load(std::string_view selectedResourceRoot,
                                        const VerifySignedBytes& verifySignedBytes = {});

}  // namespace IndexedLuaSourceSnapshot
}  // namespace torvane

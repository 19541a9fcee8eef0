#include "lua/module_snapshot.h"

#include <algorithm>
#include <array>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace torvane {
namespace {

constexpr std::string_view ScriptFolder = "lua/";

// Packages spell the folder of these modules in lower case, while scripts require them with a capital.
constexpr std::array<std::string_view, 4> SystemModules = {"system/Timer", "system/coroutine", "system/ValueType",
                                                           "system/Reflection/BindingFlags"};

struct IndexEntry {
    std::string_view path;
    std::string md5;
    std::string identity;
};

// Nothing for a line that lists no script.
std::optional<IndexEntry> ParseIndexLine(std::string_view line) {
    const auto fields = Split(Trim(line), "|");
    const std::string_view path = fields.front();
    if (!path.starts_with(ScriptFolder) || !path.ends_with(".lua")) return std::nullopt;

    if (fields.size() != 2 || Contains(path, "..") || path.find_first_of("\\:") != path.npos) {
        throw InvalidDataException("Invalid Lua content index entry");
    }
    if (!IsHex(fields[1], 32)) throw InvalidDataException("Invalid Lua source checksum");

    std::string name(LuaModuleName::WithoutExtension(path.substr(ScriptFolder.size())));
    if (std::ranges::count(SystemModules, name)) name[0] = 'S';
    return IndexEntry{path, ToLower(fields[1]), LuaModuleName::Canonicalize(name)};
}

Bytes ReadIndex(const std::string& path) {
    using IndexedLuaSourceSnapshot::MaxIndexBytes;
    if (Files::Length(path) > MaxIndexBytes) throw InvalidDataException("Lua content index exceeds limit");
    return Files::Read(path, MaxIndexBytes);
}

}  // namespace

LuaModuleSnapshot::LuaModuleSnapshot(std::string contentVersion, const std::map<std::string, Bytes>& decodedModules)
    : version(std::move(contentVersion)) {
    if (version.empty() || std::ranges::any_of(version, [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
        throw ArgumentException("A single-line content version is required");
    }
    for (const auto& [name, bytes] : decodedModules) {
        const std::string identity = LuaModuleName::Canonicalize(name);
        if (modules.contains(identity)) throw ArgumentException("Duplicate module identity: " + identity);

        std::string source(WithoutByteOrderMark(AsText(bytes)));
        // Blanked and not cut, so that line numbers stay.
        if (source.starts_with("#!")) std::fill(source.begin(), std::ranges::find(source, '\n'), ' ');
        if (IsLuaBytecode(source)) throw ArgumentException("Unvalidated Lua bytecode: " + identity);
        if (!IsValidUtf8(source)) throw FormatException("Lua source is not UTF-8: " + identity);
        modules.emplace(identity, std::move(source));
    }
}

std::vector<std::string> LuaModuleSnapshot::GetModuleNames() const {
    std::vector<std::string> names;
    for (const auto& [identity, source] : modules) names.push_back(identity);
    return names;
}

std::optional<LuaModuleSource> LuaModuleSnapshot::Load(std::string_view name) const {
    const auto found = modules.find(LuaModuleName::Canonicalize(name));
    if (found == modules.end()) return std::nullopt;
    return LuaModuleSource(ToBytes(found->second), found->first + ".lua", version);
}

std::shared_ptr<LuaModuleSnapshot> IndexedLuaSourceSnapshot::Load(std::string_view selectedResourceRoot,
                                                                  const VerifySignedBytes& verifySignedBytes) {
    if (!selectedResourceRoot.starts_with('/')) {
        throw ArgumentException("Explicit local prepared resource root required");
    }
    const std::string root = Files::FullPath(selectedResourceRoot);
    const std::string indexPath = Files::Combine(root, IndexFileName);
    const Bytes index = ReadIndex(indexPath);
    if (verifySignedBytes && !verifySignedBytes(IndexFileName, index)) {
        throw InvalidDataException("Lua index signature mismatch");
    }

    const std::string indexText = DecodeUtf8Strict(index);
    std::map<std::string, Bytes> sources;
    uint64_t total = 0;
    for (const std::string_view line : Split(WithoutByteOrderMark(indexText), "\n")) {
        const auto entry = ParseIndexLine(line);
        if (!entry) continue;
        const std::string& identity = entry->identity;
        if (sources.contains(identity)) throw InvalidDataException("Duplicate Lua source identity: " + identity);

        const auto file = Files::Inside(root, entry->path);
        if (!file) throw InvalidDataException("Lua source outside selected root");
        const uint64_t length = Files::Length(*file);
        total += length;
        if (length > MaxModuleBytes || total > MaxSourceBytes) {
            throw InvalidDataException("Lua source size exceeds limit");
        }

        Bytes bytes = Files::Read(*file, length);
        if (verifySignedBytes && !verifySignedBytes(entry->path, bytes)) {
            throw InvalidDataException("Lua source signature mismatch: " + identity);
        }
        if (Md5Hex(bytes) != entry->md5) throw InvalidDataException("Lua source checksum mismatch: " + identity);
        sources.emplace(identity, std::move(bytes));
    }

    if (!sources.contains("Main")) throw InvalidDataException("Selected source package is missing Main");
    const std::string indexDigest = Sha256Hex(index);
    if (Sha256HexOfFile(indexPath) != indexDigest) {
        throw InvalidDataException("Lua source selection changed during startup");
    }
    return std::make_shared<LuaModuleSnapshot>("indexed-" + indexDigest, sources);
}

}  // namespace torvane

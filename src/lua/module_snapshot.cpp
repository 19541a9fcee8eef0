/*
 * Builds a fixed set of Lua sources and hands them out by canonical name. The indexed load reads
 * the index, lists its scripts, locates and measures the files, then reads and checks them, and
 * passes the bytes to the snapshot's constructor, which examines the text itself. Both passes over
 * the files run on several threads; each task writes only to its own element of `listed` and
 * leaves its exception there for a serial loop to raise.
 */
#include "lua/module_snapshot.h"

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <vector>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/for_each_on_threads.h"
#include "base/text.h"

namespace torvane {
namespace {

constexpr std::string_view ScriptFolder = "lua/";

// Packages spell the folder of these modules in lower case, while scripts require them with a capital.
constexpr std::array<std::string_view, 4> SystemModules = {"system/Timer", "system/coroutine", "system/ValueType",
                                                           "system/Reflection/BindingFlags"};

// `path` is a view into the index text, so that text must outlive the entry.
struct IndexEntry {
    std::string_view path;
    std::string md5;
    std::string identity;
};

// Nothing for a line that lists no script.
std::optional<IndexEntry> ParseIndexLine(std::string_view line) {
    const auto fields = Split(Trim(line), "|");
    const std::string_view path = fields.front();
    // Lines for other content are passed over before their form is checked. From here on the line
    // names a script, and any fault in it refuses the whole load.
    if (!path.starts_with(ScriptFolder) || !path.ends_with(".lua")) return std::nullopt;

    // Two dots are refused anywhere in the path, so even "lua/a..b.lua" fails.
    if (fields.size() != 2 || Contains(path, "..") || path.find_first_of("\\:") != path.npos) {
        throw InvalidDataException("Invalid Lua content index entry");
    }
    if (!IsHex(fields[1], 32)) throw InvalidDataException("Invalid Lua source checksum");

    std::string name(LuaModuleName::WithoutExtension(path.substr(ScriptFolder.size())));
    // "lua/system/Timer.lua" becomes "system/Timer" and then "System/Timer". Only the identity
    // changes: `path` keeps the lower case, under which the file is looked for.
    if (std::ranges::count(SystemModules, name)) name[0] = 'S';
    return IndexEntry{path, ToLower(fields[1]), LuaModuleName::Canonicalize(name)};
}

// An empty `file` without a `failure` means that the path did not resolve inside the root.
struct ListedSource {
    IndexEntry entry;
    std::string file;
    uint64_t length;
    Bytes bytes;
    std::exception_ptr failure;
};

Bytes ReadIndex(const std::string& path) {
    using IndexedLuaSourceSnapshot::MaxIndexBytes;
    // Tested before the read, so an index that is too long is refused without being loaded.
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
        // Different keys of the map can have the same canonical form, so the map alone does not
        // rule this out.
        if (modules.contains(identity)) throw ArgumentException("Duplicate module identity: " + identity);

        // The byte order mark goes first, or a "#!" behind it would be missed. For
        // "#!/usr/bin/lua" and a newline, 14 characters turn to spaces and the newline stays;
        // without a newline the whole source is blanked.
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
    // The caller gets bytes of its own, and the chunk is named by the canonical identity, whatever
    // spelling was asked for.
    return LuaModuleSource(ToBytes(found->second), found->first + ".lua", version);
}

std::shared_ptr<LuaModuleSnapshot> IndexedLuaSourceSnapshot::Load(std::string_view selectedResourceRoot,
                                                                  const VerifySignedBytes& verifySignedBytes) {
    if (!selectedResourceRoot.starts_with('/')) {
        throw ArgumentException("Explicit local prepared resource root required");
    }
    const std::string root = Files::FullPath(selectedResourceRoot);
    const std::string indexPath = Files::Combine(root, IndexFileName);
    // These same bytes are verified, parsed and hashed, so the three steps cannot see different
    // contents.
    const Bytes index = ReadIndex(indexPath);
    if (verifySignedBytes && !verifySignedBytes(IndexFileName, index)) {
        throw InvalidDataException("Lua index signature mismatch");
    }

    // Must stay alive as long as `listed`, whose paths point into it.
    const std::string indexText = DecodeUtf8Strict(index);
    std::vector<ListedSource> listed;
    for (const std::string_view line : Split(WithoutByteOrderMark(indexText), "\n")) {
        if (auto entry = ParseIndexLine(line)) listed.push_back({std::move(*entry), {}, 0, {}, {}});
    }
    // A release holds thousands of scripts: they are found, read and checked a few at once, and judged in the order of
    // the index, so that the first refusal in it is the one raised.
    ForEachOnThreads(listed.size(), [&](size_t i) {
        ListedSource& source = listed[i];
        try {
            if (auto file = Files::Inside(root, source.entry.path)) {
                source.length = Files::Length(*file);
                source.file = std::move(*file);
            }
        } catch (...) {
            source.failure = std::current_exception();
        }
    });
    // Holds views of the strings in `listed`, which no longer grows or moves.
    std::set<std::string_view> identities;
    uint64_t total = 0;
    for (const ListedSource& source : listed) {
        if (!identities.insert(source.entry.identity).second) {
            throw InvalidDataException("Duplicate Lua source identity: " + source.entry.identity);
        }
        if (source.failure) std::rethrow_exception(source.failure);
        if (source.file.empty()) throw InvalidDataException("Lua source outside selected root");
        // The lengths are added up before any script is read, so a release over the limit is
        // refused without loading its sources.
        total += source.length;
        if (source.length > MaxModuleBytes || total > MaxSourceBytes) {
            throw InvalidDataException("Lua source size exceeds limit");
        }
    }

    ForEachOnThreads(listed.size(), [&](size_t i) {
        ListedSource& source = listed[i];
        try {
            source.bytes = Files::Read(source.file, source.length);
            const std::string& identity = source.entry.identity;
            if (verifySignedBytes && !verifySignedBytes(source.entry.path, source.bytes)) {
                throw InvalidDataException("Lua source signature mismatch: " + identity);
            }
            if (Md5Hex(source.bytes) != source.entry.md5) {
                throw InvalidDataException("Lua source checksum mismatch: " + identity);
            }
        } catch (...) {
            source.failure = std::current_exception();
        }
    });
    std::map<std::string, Bytes> sources;
    for (ListedSource& source : listed) {
        if (source.failure) std::rethrow_exception(source.failure);
        // The identities were found distinct above, so no source is dropped here.
        sources.emplace(source.entry.identity, std::move(source.bytes));
    }

    if (!sources.contains("Main")) throw InvalidDataException("Selected source package is missing Main");
    const std::string indexDigest = Sha256Hex(index);
    // The file is hashed again after all the scripts were read. If the index was replaced
    // meanwhile, the sources belong to a selection that is no longer current, and the load is
    // refused.
    if (Sha256HexOfFile(indexPath) != indexDigest) {
        throw InvalidDataException("Lua source selection changed during startup");
    }
    // The version comes from the index alone: the same index always gives the same version, and a
    // changed checksum in it gives another.
    return std::make_shared<LuaModuleSnapshot>("indexed-" + indexDigest, sources);
}

}  // namespace torvane

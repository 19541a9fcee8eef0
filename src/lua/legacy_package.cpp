/*
 * Decodes encoded packages into Lua modules and runs them depth first. The constructor parses and
 * decodes the whole map into `modules`; Execute then follows one name through Run, which passes
 * each chunk to a callback the caller supplied. `visited` is kept between calls to Execute, so a
 * module that one call has run is skipped by the next. After a failure or Dispose, CheckOpen
 * refuses further work.
 */
#include "lua/legacy_package.h"

#include <protozero/pbf_reader.hpp>

#include "base/text.h"
#include "lua/module_source.h"

namespace torvane {
namespace {

// Package names, dependency names and the names given to Execute all pass through here, so "Shop"
// and "Shop.lua" meet in one entry.
std::string IdentityOf(std::string_view name) {
    return LuaModuleName::Canonicalize(LuaModuleName::WithoutExtension(name));
}

std::optional<std::string> DecodeChunk(std::string_view base64) {
    // An absent field reads as an empty string and becomes no chunk at all, which RunChunk skips.
    if (base64.empty()) return std::nullopt;
    const Bytes bytes = FromBase64(base64);
    const std::string_view source = WithoutByteOrderMark(AsText(bytes));
    if (IsLuaBytecode(source)) throw ArgumentException("Legacy bytecode is not accepted");
    return DecodeUtf8Strict(AsBytes(source));
}

}  // namespace

EnCodeLua EnCodeLua::Parse(ByteView bytes) {
    using protozero::tag_and_type;
    constexpr auto text = protozero::pbf_wire_type::length_delimited;

    EnCodeLua package;
    try {
        protozero::pbf_reader reader(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (reader.next()) {
            // Field number and wire type are matched together, so field 1 with another wire type
            // is skipped like an unknown field. When field 1 or 3 is repeated the last one wins,
            // while each field 2 adds a dependency.
            switch (reader.tag_and_type()) {
                case tag_and_type(1, text):
                    package.Requires = reader.get_string();
                    break;
                case tag_and_type(2, text):
                    package.DoLua.push_back(reader.get_string());
                    break;
                case tag_and_type(3, text):
                    package.DoString = reader.get_string();
                    break;
                default:
                    reader.skip();
            }
        }
    } catch (const protozero::exception& error) {
        throw InvalidDataException(std::string("Malformed encoded package: ") + error.what());
    }
    return package;
}

LegacyLuaPackageExecutor::LegacyLuaPackageExecutor(const std::map<std::string, Bytes>& packages, ExecuteChunk chunk,
                                                   ExecutePlainModule plainModule)
    : executeChunk(std::move(chunk)), executePlainModule(std::move(plainModule)) {
    if (!executeChunk) throw ArgumentNullException("executeChunk");
    if (!executePlainModule) throw ArgumentNullException("executePlainModule");

    for (const auto& [name, bytes] : packages) {
        const std::string identity = IdentityOf(name);
        if (bytes.empty()) throw ArgumentException("Empty encoded package: " + identity);
        const EnCodeLua package = EnCodeLua::Parse(bytes);

        Module module{DecodeChunk(package.Requires), DecodeChunk(package.DoString)};
        // A dependency without a package is accepted here; Run passes it to the plain module
        // callback.
        for (const std::string& child : package.DoLua) module.Children.push_back(IdentityOf(child));
        if (!modules.emplace(identity, std::move(module)).second) {
            throw ArgumentException("Duplicate module identity: " + identity);
        }
    }
}

void LegacyLuaPackageExecutor::Execute(std::string_view name) {
    CheckOpen();
    const std::string identity = IdentityOf(name);
    try {
        Run(identity, 0);
    } catch (const std::exception&) {
        // This also covers a chunk that disposes the executor: the CheckOpen after it throws,
        // which ends the run.
        failed = true;
        throw;
    }
}

void LegacyLuaPackageExecutor::Dispose() {
    CheckThread();
    disposed = true;
    executeChunk = nullptr;
    executePlainModule = nullptr;
    modules.clear();
    visited.clear();
}

void LegacyLuaPackageExecutor::CheckOpen() const {
    CheckThread();
    if (disposed) throw ObjectDisposedException("LegacyLuaPackageExecutor");
    if (failed) throw InvalidOperationException("Partial legacy execution requires a fresh VM and executor");
}

// A chunk may dispose the executor, so the module and the actions are copied before they run.
void LegacyLuaPackageExecutor::Run(const std::string& identity, int depth) {
    CheckOpen();
    // Marking comes before the dependencies run, so a cycle A, B, A ends when A is met again.
    // Execute starts at depth 0, so depths 0 to 127 run and a new module at depth 128 is refused;
    // one already visited returns before the depth is looked at.
    if (visited.contains(identity)) return;
    if (depth >= MaxDepth) throw InvalidOperationException("Legacy dependency depth exceeds 128");
    visited.insert(identity);

    const auto found = modules.find(identity);
    if (found == modules.end()) {
        const ExecutePlainModule execute = executePlainModule;
        execute(identity);
        // The callback may have disposed the executor, so this stops the modules still waiting
        // further up the recursion.
        CheckOpen();
        return;
    }
    const Module module = found->second;
    RunChunk(module.Requires, "@legacy/" + identity + "/requires");
    for (const std::string& child : module.Children) Run(child, depth + 1);
    RunChunk(module.Body, "@legacy/" + identity + "/body");
}

void LegacyLuaPackageExecutor::RunChunk(const std::optional<std::string>& source, const std::string& chunkName) {
    if (!source) return;
    const ExecuteChunk execute = executeChunk;
    execute(*source, chunkName);
    CheckOpen();
}

}  // namespace torvane

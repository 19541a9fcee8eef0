// The older content format, in which each module is an encoded package that names the modules it depends on.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/owner_thread.h"

namespace torvane {

// One package, a protocol-buffers message.
struct EnCodeLua {
    // InvalidDataException for bytes that are no such message.
    static EnCodeLua Parse(ByteView bytes);

    std::string Requires;            // 1: Base64 of the preamble
    std::vector<std::string> DoLua;  // 2: the dependencies, in the order they run
    std::string DoString;            // 3: Base64 of the body
};

// Runs packages on a fresh virtual machine, each at most once: its preamble, its dependencies, its body. It refuses
// every thread but the one that made it.
class LegacyLuaPackageExecutor {
public:
    using ExecuteChunk = std::function<void(const std::string& source, const std::string& chunkName)>;
    // For a name that has no package.
    using ExecutePlainModule = std::function<void(const std::string& identity)>;

    static constexpr int MaxDepth = 128;

    // Decodes every package at once, so that a bad one is refused before any has run.
    LegacyLuaPackageExecutor(const std::map<std::string, Bytes>& packages, ExecuteChunk executeChunk,
                             ExecutePlainModule executePlainModule);

    // After a failure the virtual machine is half set up, and every further call is refused.
    void Execute(std::string_view name);
    void Dispose();

private:
    struct Module {
        std::optional<std::string> Requires;
        std::optional<std::string> Body;
        std::vector<std::string> Children;
    };

    void CheckThread() const { ownerThread.Require("Legacy content requires its owner thread"); }
    void CheckOpen() const;
    void Run(const std::string& identity, int depth);
    void RunChunk(const std::optional<std::string>& source, const std::string& chunkName);

    OwnerThread ownerThread;
    std::map<std::string, Module> modules;
    std::set<std::string> visited;
    ExecuteChunk executeChunk;
    ExecutePlainModule executePlainModule;
    bool failed = false;
    bool disposed = false;
};

}  // namespace torvane

#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "binding/lua_value.h"

namespace torvane {

// A dotted path that is given as its two halves, which are joined only when the path is not a recent one.
struct SplitPath {
    explicit operator std::string() const { return std::string(module).append(".").append(func); }
    size_t size() const { return module.size() + 1 + func.size(); }
    char back() const { return func.empty() ? '.' : func.back(); }
    bool operator==(std::string_view path) const {
        return path.size() == size() && path[module.size()] == '.' && path.starts_with(module) && path.ends_with(func);
    }

    std::string_view module;
    std::string_view func;
};

// Lua functions by their dotted path. The same few are asked for again and again, so in front of the map stands a small
// table of the latest finds: a repeated look-up costs one comparison and hashes nothing.
class LuaFunctionCache {
public:
    // `path` is a std::string_view or a SplitPath. The result is good until `Clear`.
    template <class Path>
    const LuaFunctionHandle* Find(const Path& path) {
        if (path.size() == 0) return nullptr;
        auto& latest = recent[(7 * path.size() + static_cast<unsigned char>(path.back())) % recent.size()];
        if (!latest || path != latest->first) {
            const auto found = functions.find(std::string(path));
            if (found == functions.end()) return nullptr;
            latest = &*found;
        }
        return &latest->second;
    }

    const LuaFunctionHandle* Add(std::string_view path, LuaFunctionHandle function) {
        return &functions.emplace(path, std::move(function)).first->second;
    }

    int Count() const { return static_cast<int>(functions.size()); }

    void Clear() {
        recent = {};
        functions.clear();
    }

private:
    using Functions = std::map<std::string, LuaFunctionHandle>;

    Functions functions;
    std::array<const Functions::value_type*, 64> recent{};
};

}  // namespace torvane

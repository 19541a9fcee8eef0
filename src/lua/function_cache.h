#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "binding/lua_value.h"

namespace torvane {

// Lua functions by their dotted path. The same few are asked for again and again, so in front of the map stands a small
// table of the latest finds: a repeated look-up costs one comparison and hashes nothing.
class LuaFunctionCache {
public:
    // The result is good until `Clear`.
    const LuaFunctionHandle* Find(std::string_view path) {
        const Functions::value_type*& latest = recent[PlaceOf(path)];
        if (!latest || latest->first != path) {
            const auto found = functions.find(path);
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
    using Functions = std::map<std::string, LuaFunctionHandle, std::less<>>;
    static constexpr size_t Places = 64;

    static size_t PlaceOf(std::string_view path) {
        return path.empty() ? 0 : (7 * path.size() + static_cast<unsigned char>(path.back())) % Places;
    }

    Functions functions;
    std::array<const Functions::value_type*, Places> recent{};
};

}  // namespace torvane

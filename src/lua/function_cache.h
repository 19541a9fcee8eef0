#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "binding/lua_value.h"

namespace torvane {

namespace detail {
// Whether `size` bytes at `a` and `b` are the same. Paths are short, so eight at a time inline beats a call of memcmp.
inline bool SameBytes(const char* a, const char* b, size_t size) {
    const auto half = [](const char* bytes) {
        uint32_t value = 0;
        std::memcpy(&value, bytes, 4);
        return value;
    };
    // Up to three bytes are the first, the middle and the last.
    if (size < 4) return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
    // The second load may overlap the first, and so may the last word below the one before it.
    if (size < 8) return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    const auto word = [](const char* bytes) {
        uint64_t value = 0;
        std::memcpy(&value, bytes, 8);
        return value;
    };
    if (size <= 16) return word(a) == word(b) && word(a + size - 8) == word(b + size - 8);
    for (size_t at = 0; at < size - 8; at += 8) {
        if (word(a + at) != word(b + at)) return false;
    }
    return word(a + size - 8) == word(b + size - 8);
}
}  // namespace detail

// A dotted path that is given as its two halves, which are joined only when the path is not a recent one.
struct SplitPath {
    explicit operator std::string() const { return std::string(module).append(".").append(func); }
    size_t size() const { return module.size() + 1 + func.size(); }
    char back() const { return func.empty() ? '.' : func.back(); }
    [[gnu::always_inline]] bool operator==(std::string_view path) const {
        return path.size() == size() && path[module.size()] == '.' &&
               detail::SameBytes(path.data(), module.data(), module.size()) &&
               detail::SameBytes(path.data() + module.size() + 1, func.data(), func.size());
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
    [[gnu::always_inline]] const LuaFunctionHandle* Find(const Path& path) {
        if (path.size() == 0) return nullptr;
        auto& latest = recent[(7 * path.size() + static_cast<unsigned char>(path.back())) % recent.size()];
        if (latest && Same(path, latest->first)) [[likely]]
            return &latest->second;
        return FindInMap(path, latest);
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

    [[gnu::always_inline]] static bool Same(std::string_view path, const std::string& key) {
        return path.size() == key.size() && detail::SameBytes(path.data(), key.data(), key.size());
    }
    [[gnu::always_inline]] static bool Same(const SplitPath& path, const std::string& key) { return path == key; }
    // Out of line with the string it makes, so that a repeated look-up keeps a small frame.
    template <class Path>
    [[gnu::noinline]] const LuaFunctionHandle* FindInMap(const Path& path, const Functions::value_type*& latest) {
        const auto found = functions.find(std::string(path));
        if (found == functions.end()) return nullptr;
        latest = &*found;
        return &latest->second;
    }

    Functions functions;
    std::array<const Functions::value_type*, 64> recent{};
};

}  // namespace torvane

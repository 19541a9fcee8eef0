#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "chat/base_table.h"

namespace torvane {

// The message type of a conversation between two players; every other type is some kind of group.
inline constexpr int PrivateConversation = 1;
// In place of a message's id: all of them.
inline constexpr int64_t EveryMessage = -1;

// A script's request of "|"-separated numbers. Only what is read here as a number reaches a statement's text.
class TableRequest {
public:
    // The text must outlive the request.
    explicit TableRequest(std::string_view msg) : parts(Split(msg, BaseTable::DBType::CHAT_VLINE)) {}

    size_t Count() const { return parts.size(); }
    std::string_view Text(size_t index) const { return parts[index]; }

    // A part that the request does not have reads as 0. So does one that is no such number, and that is remembered.
    int64_t Id(size_t index) { return Number<int64_t>(index); }
    int32_t Small(size_t index) { return Number<int32_t>(index); }
    // Whether a part that has been read so far was no number.
    bool Garbled() const { return garbled; }
    // Whether that part is an id of at least `least`.
    bool IsAtLeast(size_t index, int64_t least) const { return ParseInteger<int64_t>(parts[index]) >= least; }

private:
    template <class T>
    T Number(size_t index) {
        const std::optional<T> value = index < parts.size() ? ParseInteger<T>(parts[index]) : 0;
        garbled = garbled || !value;
        return value.value_or(0);
    }

    std::vector<std::string_view> parts;
    bool garbled = false;
};

// Three parts of a request in a row: the page, the rows on a page (0 for all), and how many more rows to skip.
struct Paging {
    Paging(TableRequest& request, size_t first)
        : page(request.Small(first)), size(request.Small(first + 1)), offset(request.Small(first + 2)) {}

    bool IsSound() const { return page >= 0 && size >= 0 && offset >= 0; }
    std::string Clause() const {
        return size > 0 ? " LIMIT " + std::to_string(size) + " OFFSET " + std::to_string(size * page + offset) : "";
    }

    // Wider than they were read, so that a far page cannot wrap around to the first.
    int64_t page;
    int64_t size;
    int64_t offset;
};

// Whether `target` names no group other than `group`, the one that a conversation comes from.
inline bool IsSameGroup(int64_t target, int64_t group) { return target == -1 || target == 0 || target == group; }

}  // namespace torvane

#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace torvane {

// A callback with any number of handlers, called in the order they were added. It is a value, cheap to copy.
//
// A call runs the handlers that were present when it began and allocates nothing, so a handler may change or destroy
// the action that is calling it. An exception from a handler ends the call. Calling an empty action does nothing.
//
// Handlers have an identity: copies of one action are equal, and `a -= b` removes what `a += b` added.
template <class... Args>
class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}

    template <std::invocable<Args...> F>
        requires(!std::same_as<F, Action>)
    Action(F function) : Action(std::move(function), nullptr) {}

    // A handler that stands for a script's function. Handlers made for the same `scriptFunction` are equal.
    Action(std::function<void(Args...)> function, const void* scriptFunction) {
        if (function) Assign({std::make_shared<const Handler>(std::move(function), scriptFunction)});
    }

    explicit operator bool() const { return handlers != nullptr; }
    size_t Count() const { return handlers ? handlers->size() : 0; }

    void operator()(Args... args) const {
        if (const auto running = handlers) {
            for (const auto& handler : *running) handler->function(args...);
        }
    }

    Action& operator+=(const Action& other) {
        List list = Copy();
        for (auto& handler : other.Copy()) list.push_back(std::move(handler));
        return Assign(std::move(list));
    }

    // Removes the last occurrence of each of `other`'s handlers.
    Action& operator-=(const Action& other) {
        List list = Copy();
        for (const auto& removed : other.Copy()) {
            const auto found = std::find_if(list.rbegin(), list.rend(), [&](auto& h) { return Same(h, removed); });
            if (found != list.rend()) list.erase(std::next(found).base());
        }
        return Assign(std::move(list));
    }

    bool operator==(const Action& other) const {
        if (!handlers || !other.handlers) return handlers == other.handlers;
        return std::equal(handlers->begin(), handlers->end(), other.handlers->begin(), other.handlers->end(), Same);
    }

    bool HasScriptHandlers() const { return handlers && std::any_of(handlers->begin(), handlers->end(), IsScripted); }

    Action WithoutScriptHandlers() const {
        List list = Copy();
        std::erase_if(list, IsScripted);
        return Action().Assign(std::move(list));
    }

private:
    struct Handler {
        std::function<void(Args...)> function;
        const void* scriptFunction;
    };
    using Entry = std::shared_ptr<const Handler>;
    using List = std::vector<Entry>;

    static bool IsScripted(const Entry& entry) { return entry->scriptFunction != nullptr; }
    static bool Same(const Entry& a, const Entry& b) {
        return a == b || (IsScripted(a) && a->scriptFunction == b->scriptFunction);
    }

    List Copy() const { return handlers ? *handlers : List(); }
    Action& Assign(List list) {
        handlers = list.empty() ? nullptr : std::make_shared<const List>(std::move(list));
        return *this;
    }

    std::shared_ptr<const List> handlers;  // null when empty; never changed in place
};

}  // namespace torvane

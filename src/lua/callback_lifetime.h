#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/owner_thread.h"

namespace torvane {

// Makes host code let go of Lua functions before their owner or the virtual machine goes away. Whoever keeps a function
// registers an action that drops it. There is one registry for each Lua host, and it refuses every thread but the one
// that made it.
//
// A detach action that raises stays registered and is tried again by the next pass. The pass goes on, and raises the
// failures together at its end as an AggregateException.
class LuaCallbackLifetime {
    struct Entry;

public:
    using Detach = std::function<void()>;
    using Expired = std::function<bool()>;

    // A place in the registry, given up when the handle is destroyed or assigned to. It may outlive the registry, and
    // may be disposed from inside its own detach action.
    class [[nodiscard]] Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration() { Dispose(); }

        explicit operator bool() const;
        // Leaves the registry without running the detach action.
        void Dispose();

    private:
        friend class LuaCallbackLifetime;
        explicit Registration(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}

        std::shared_ptr<Entry> entry;
    };

    LuaCallbackLifetime() = default;
    LuaCallbackLifetime(LuaCallbackLifetime&&) = delete;
    // Drops the actions that are left without running them.
    ~LuaCallbackLifetime();

    // `detach` runs when the Lua host closes, or in the first frame in which `expired` is true.
    // ObjectDisposedException once the registry is closing.
    Registration Register(Detach detach, Expired expired = {});
    // The same, and `detach` also runs when the account is reset.
    Registration RegisterAccount(Detach detach, Expired expired = {});

    // Detaches the entries whose owner has expired. Does nothing when called from inside a prune.
    void PruneExpired();
    void ResetAccount();
    // Detaches everything, in the order of registration, and refuses registrations from now on.
    void Dispose();

    bool IsClosing() const { return closing; }
    int Count() const;
    int WatchedCount() const;
    int AccountCount() const;

private:
    void CheckThread() const { thread.Require("Callback ownership requires the VM thread"); }
    void DetachEach(bool accountOnly, const char* failure);
    void Sweep();

    OwnerThread thread;
    std::vector<std::shared_ptr<Entry>> entries;  // disposed ones stay until the next sweep
    bool resettingAccount = false;
    bool pruning = false;
    bool closing = false;
};

}  // namespace torvane

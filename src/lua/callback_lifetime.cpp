/*
 * Keeps a list of entries that pair a detach action with an optional expiry test, and runs the
 * actions when an owner expires, the account is reset or the host closes. A handle and the list
 * share one entry, and an empty detach action marks it as gone for both. Disposing a handle only
 * empties the entry, and each pass sweeps the list after its walk, so an action may dispose
 * handles in the middle of a pass.
 */
#include "lua/callback_lifetime.h"

#include <algorithm>
#include <utility>

#include "base/scope_exit.h"

namespace torvane {

struct LuaCallbackLifetime::Entry {
    Detach detach;  // empty once disposed
    Expired expired;
    bool account = false;

    void Clear() {
        // What the actions hold may own the registration, so they die only when the entry is already empty.
        const Entry last = std::exchange(*this, {});
    }

    void DetachAndClear() {
        // Runs a copy, because the action may dispose its own registration, which empties `detach`
        // in mid-call. If it raises, Clear is not reached and the entry stays for the next pass.
        const Detach running = detach;
        running();
        Clear();
    }
};

auto LuaCallbackLifetime::Registration::operator=(Registration&& other) noexcept -> Registration& {
    const Registration previous(std::exchange(entry, std::move(other.entry)));
    return *this;
}

LuaCallbackLifetime::Registration::operator bool() const { return entry && entry->detach; }

void LuaCallbackLifetime::Registration::Dispose() {
    if (const auto disposed = std::exchange(entry, nullptr)) disposed->Clear();
}

LuaCallbackLifetime::~LuaCallbackLifetime() {
    for (const auto& entry : entries) entry->Clear();
}

LuaCallbackLifetime::Registration LuaCallbackLifetime::Register(Detach detach, Expired expired) {
    CheckThread();
    if (closing) throw ObjectDisposedException("LuaCallbackLifetime");
    if (!detach) throw ArgumentNullException("detach");
    return Registration(entries.emplace_back(std::make_shared<Entry>(std::move(detach), std::move(expired))));
}

LuaCallbackLifetime::Registration LuaCallbackLifetime::RegisterAccount(Detach detach, Expired expired) {
    CheckThread();
    // The reset walks a copy of the list, so an account callback added now would be missed and
    // outlive the reset.
    if (resettingAccount) throw InvalidOperationException("Account callback reset in progress");
    Registration registration = Register(std::move(detach), std::move(expired));
    registration.entry->account = true;
    return registration;
}

void LuaCallbackLifetime::PruneExpired() {
    CheckThread();
    // A nested prune, from inside an expiry test or a detach action, would walk the same entries again.
    if (closing || pruning) return;
    pruning = true;
    const ScopeExit done([this] { pruning = false; });

    // This runs in every frame, so it walks the list itself and not a copy. An action may sweep or add to it.
    std::vector<std::exception_ptr> failures;
    for (size_t i = entries.size(); i-- > 0;) {
        // A nested sweep can shrink the list below the index: if five entries become two while i
        // is 4, then 3 and 2 are skipped and the walk goes on at 1. Removal shifts entries only
        // towards the front, so going backwards misses none.
        if (i >= entries.size() || !entries[i]->expired) continue;
        const auto entry = entries[i];
        try {
            if (entry->expired() && entry->detach) entry->DetachAndClear();
        } catch (const std::exception&) {
            failures.push_back(std::current_exception());
        }
    }
    Sweep();
    if (!failures.empty()) throw AggregateException("Expired callback owners failed to detach", std::move(failures));
}

void LuaCallbackLifetime::ResetAccount() {
    CheckThread();
    if (closing || resettingAccount) return;
    resettingAccount = true;
    const ScopeExit done([this] { resettingAccount = false; });
    DetachEach(true, "Account callbacks failed to detach");
}

void LuaCallbackLifetime::Dispose() {
    CheckThread();
    // Set first, so that no detach action can register anew. A later call retries what failed,
    // which PruneExpired no longer does.
    closing = true;
    DetachEach(false, "Lua callback owners failed to detach");
}

void LuaCallbackLifetime::DetachEach(bool accountOnly, const char* failure) {
    std::vector<std::exception_ptr> failures;
    for (const auto& entry : std::vector(entries)) {
        // Tested at its turn, since an earlier action may have disposed this entry.
        if (!entry->detach || (accountOnly && !entry->account)) continue;
        try {
            entry->DetachAndClear();
        } catch (const std::exception&) {
            failures.push_back(std::current_exception());
        }
    }
    Sweep();
    if (!failures.empty()) throw AggregateException(failure, std::move(failures));
}

void LuaCallbackLifetime::Sweep() {
    std::erase_if(entries, [](const auto& entry) { return !entry->detach; });
}

int LuaCallbackLifetime::Count() const {
    return static_cast<int>(std::ranges::count_if(entries, [](const auto& entry) { return entry->detach != nullptr; }));
}

// Needs no test of `detach`: Clear resets the whole entry, so a disposed one that is not yet swept
// has no expiry test either.
int LuaCallbackLifetime::WatchedCount() const {
    return static_cast<int>(
        std::ranges::count_if(entries, [](const auto& entry) { return entry->expired != nullptr; }));
}

int LuaCallbackLifetime::AccountCount() const {
    return static_cast<int>(std::ranges::count_if(entries, [](const auto& entry) { return entry->account; }));
}

}  // namespace torvane

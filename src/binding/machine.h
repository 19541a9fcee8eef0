// The inside of a LuaEnvironment. Only the sources of this folder include it.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/owner_thread.h"
#include "binding/class_info.h"
#include "binding/environment.h"

namespace torvane::detail {

// A bound class in one virtual machine.
struct Class {
    bool DerivesFrom(const std::type_info& type) const;

    const ClassInfo* info = nullptr;
    const Class* base = nullptr;
    int metatable = LUA_NOREF;
};

// The userdata of every instance. The contents of a value type follow it.
struct Box {
    const void* tag;  // tells ours from other libraries' userdata
    const Class* type;
    void* pointer;  // null for an engine object, and once the box has been collected
    ObjectId id;
    std::shared_ptr<void> owner;
};

struct Machine : std::enable_shared_from_this<Machine> {
    static Machine& Of(lua_State* state) { return **static_cast<Machine**>(lua_getextraspace(state)); }

    // Runs `body` on a fresh stack of the main state. Host code never touches the state in any other way, since even
    // an allocation may run a script's finalizer, which may raise.
    void Protect(const std::function<void(lua_State*)>& body);
    // Calls the function that lies under `arguments` values on the main stack, with the message handler below it at
    // `handler`. It leaves the results from there on up.
    void Call(int handler, int arguments, int results = LUA_MULTRET) {
        if (lua_pcall(main, arguments, results, handler) != LUA_OK) ThrowError();
    }
    // Raises the error that is on top of the main stack.
    [[noreturn]] void ThrowError();
    // Pushes the message handler, with room for that many values above it. Between calls the main stack holds just one.
    void PushHandler(int stackSlots);
    // Frees the state, and perhaps this machine, if it was closed and no call is under way.
    void FreeIfClosed();

    const Class* FindClass(const std::type_info& type) const;
    const Class& ClassOf(const std::type_info& type) const;

    lua_State* main = nullptr;
    std::shared_ptr<Machine> self;  // held until the state is freed, so that a call needs no hold of its own
    std::atomic<bool> closed = false;
    int depth = 0;  // host calls under way
    OwnerThread thread;

    std::mutex releasedMutex;
    std::vector<int> released;  // references that other threads dropped

    std::vector<Class> classes;
    // Also remembers the nearest bound base of each engine class that is not bound itself.
    std::unordered_map<const std::type_info*, const Class*> classesByType;
    std::unordered_map<const void*, const Class*> classesByTable;
    int instances = LUA_NOREF;  // a table with weak values, by which one object stays one Lua value
    std::vector<LuaEnvironment::Loader> loaders;
};

// Where a value that needs no anchor, such as a number, is converted. It lives in a slot.
struct LatestMachine {
    std::weak_ptr<Machine> machine;
};

// Marks a host call under way and restores the main stack after it.
class Entry {
public:
    // ObjectDisposedException when the machine is closed, InvalidOperationException on another thread.
    Entry(Machine& machine, int stackSlots) : Entry(machine, stackSlots, Admit(machine)) {}
    // For a caller that has made those checks itself.
    struct Admitted {};
    Entry(Machine& machine, int stackSlots, Admitted) : machine(machine) {
        // An outermost call, as nearly all are, finds the handler in place and the room that Lua guarantees.
        if (machine.depth > 0 || stackSlots >= LUA_MINSTACK) [[unlikely]] {
            machine.PushHandler(stackSlots);
            handler = lua_gettop(machine.main);
            top = handler - 1;
        }
        ++machine.depth;
    }
    ~Entry() {
        if (!balanced) lua_settop(machine.main, top);
        if (--machine.depth == 0 && machine.closed) machine.FreeIfClosed();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // Where the message handler lies.
    int Handler() const { return handler; }
    // Tells it that a call left nothing behind, so that there is nothing to restore.
    void Balanced() { balanced = top == handler; }

    // Whether the machine may be entered from here: false once it is closed, InvalidOperationException on another
    // thread while it is open.
    static bool MayEnter(const Machine& machine) {
        if (machine.thread.IsCurrent() && !machine.closed) [[likely]]
            return true;
        if (!machine.closed) Refuse(machine);
        return false;
    }

private:
    static Admitted Admit(const Machine& machine) {
        if (!MayEnter(machine)) Refuse(machine);
        return {};
    }
    [[noreturn]] static void Refuse(const Machine& machine);

    Machine& machine;
    int handler = 1;
    int top = 1;
    bool balanced = false;
};

struct Anchor {
    Anchor(lua_State* state, int index);
    ~Anchor();
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    const std::shared_ptr<Machine> machine;
    const void* const identity;
    const bool isFunction;
    int reference = LUA_NOREF;
};

// The box at `index`, or null when the value is something else.
Box* ToBox(lua_State* state, int index);
// The class whose table is at `index`, or null.
const Class* ToClass(lua_State* state, int index);
// Makes the class tables and metatables of the running engine's surface.
void InstallClasses(lua_State* state);

}  // namespace torvane::detail

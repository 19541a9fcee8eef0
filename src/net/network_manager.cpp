/*
 * Carries socket events from any thread to the scripts on the main thread and owns the client of
 * the game connection. AddEvent puts events into a bounded queue; Update first deals with an
 * overflow, then passes a quota of events to Lua, and last lets the socket read on if there is
 * room. The queue, its byte count and the overflow flag live in one Pump outside the component, so
 * events can be posted while no instance exists. Whoever takes an event out, or fails to put it
 * in, must subtract its bytes and close its buffer.
 */
#include "net/network_manager.h"

#include <fmt/format.h>

#include <atomic>

#include "base/log.h"
#include "binding/marshal.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "lua/lua_manager.h"
#include "net/thread_safe_queue.h"

namespace torvane {
namespace {

constexpr const char* LuaStartFunction = "Network.Start";
constexpr const char* LuaUnloadFunction = "Network.Unload";
constexpr const char* LuaSocketFunction = "Network.OnSocket";

struct NetworkEvent {
    std::string type;
    std::shared_ptr<ByteBuffer> data;
    // The length when the event was posted. It is kept because a closed buffer reports 0, and the
    // total must go down by exactly what it went up.
    int64_t bytes = 0;
};

// The atomics are written by AddEvent on any thread; the instance and the Lua failure count are
// plain because only the main thread touches them.
struct Pump {
    Ref<NetworkManager> _instance;
    int luaDispatchFailureCount = 0;
    std::atomic<bool> queueOverflowFlag = false;
    std::atomic<int64_t> totalQueueOverflowCount = 0;
    std::atomic<int64_t> pendingEventBytes = 0;
    ThreadSafeQueue<NetworkEvent> mEvents;
};

// Closes the buffer even if a script still holds a reference to it. An event may also come without
// a buffer.
void ReleaseEvent(NetworkEvent& event) {
    if (event.data) event.data->Close();
}

void DiscardEvents() {
    Pump& pump = Slot<Pump>();
    pump.mEvents.Clear([&](NetworkEvent& event) {
        pump.pendingEventBytes -= event.bytes;
        ReleaseEvent(event);
    });
}

template <class T>
T PositiveOr(T setting, T fallback) {
    return setting > 0 ? setting : fallback;
}

}  // namespace

NetworkManager* NetworkManager::Instance() { return Slot<Pump>()._instance.Get(); }

void NetworkManager::AddEvent(std::string type, std::shared_ptr<ByteBuffer> data) {
    Pump& pump = Slot<Pump>();
    // Read before `data` is moved into the event on the next line.
    const int64_t bytes = data ? data->GetLength() : 0;
    NetworkEvent event{std::move(type), std::move(data), bytes};
    // Counted first, so that the total never misses an event that the main thread may already be taking.
    pump.pendingEventBytes += bytes;
    if (pump.mEvents.TryEnqueue(event, DefaultMaxPendingEventCount)) return;
    // The queue was full: the count is taken back and the buffer closed here, since no one else
    // will see this event. The flag only asks for a reset, which Update carries out on the main
    // thread.
    pump.pendingEventBytes -= bytes;
    ReleaseEvent(event);
    ++pump.totalQueueOverflowCount;
    pump.queueOverflowFlag = true;
}

void NetworkManager::CloseSocket() {
    // The client goes first, so that it cannot refill the queue while it is being emptied.
    if (auto* manager = Instance()) manager->Close();
    DiscardEvents();
}

void NetworkManager::ReConnectToServer() {
    if (!Instance()) return Log::Warning("NetworkManager.ReConnectToServer ignored: instance is not ready.");
    CloseSocket();
    // CloseSocket has dropped the old client, so SendConnect creates a new one through Init.
    Instance()->SendConnect();
}

void NetworkManager::OnInit() {
    if (auto* lua = LuaManager::Instance()) lua->CallFunctionNoReturn(LuaStartFunction);
}

void NetworkManager::Unload() {
    if (auto* lua = LuaManager::Instance()) lua->CallFunctionNoReturn(LuaUnloadFunction);
}

LuaValues NetworkManager::CallMethod(const std::string& func, const LuaValues& args) {
    return Util::CallMethod("Network", func, args);
}

void NetworkManager::Describe(Fields& fields) {
    fields("maxEventsPerFrame", maxEventsPerFrame);
    fields("backlogWarningThreshold", backlogWarningThreshold);
    fields("backlogWarningIntervalSeconds", backlogWarningIntervalSeconds);
}

void NetworkManager::Awake() {
    // The first instance keeps the slot. A duplicate returns before Init and so does not make a
    // client here.
    if (Instance()) {
        SetEnabled(false);
        return Log::Warning("Duplicate NetworkManager disabled.");
    }
    Slot<Pump>()._instance = this;
    Init();
}

void NetworkManager::Update() {
    // Comes before the dispatch, so that events from behind a lost packet are thrown away instead
    // of reaching the scripts.
    if (Slot<Pump>().queueOverflowFlag) ResetAfterOverflow();
    const int eventLimit = PositiveOr(maxEventsPerFrame, DefaultMaxEventsPerFrame);
    WarnIfBacklogged(ProcessPendingEvents(eventLimit), eventLimit);
    // Comes after the dispatch, which may have freed enough bytes to read on. The socket is tested
    // here because a script may have closed it in the meantime.
    if (socket && HasRoomForEventBytes()) socket->ResumeReading();
}

void NetworkManager::OnDestroy() {
    Close();
    // A duplicate that is destroyed must not empty the queue or clear the slot of the instance in
    // use.
    if (Instance() == this) {
        DiscardEvents();
        Slot<Pump>()._instance = nullptr;
    }
    Log::Info("~NetworkManager was destroy");
}

WebSocketClient& NetworkManager::Init() { return socket ? *socket : socket.emplace(); }

void NetworkManager::ResetAfterOverflow() {
    Log::Error(
        fmt::format("Network event queue exceeded {} items. The connection will be reset to avoid processing an "
                    "incomplete stream.",
                    DefaultMaxPendingEventCount));
    Close();
    DiscardEvents();
    // Only now: until it was closed the flooding socket could raise the flag again, and reset its successor.
    Slot<Pump>().queueOverflowFlag = false;
    // Posted after the queue is emptied, or it would be discarded with the rest. It tells the
    // scripts that the connection is gone, and carries an empty buffer instead of none.
    AddEvent(std::string(SocketEvent::ExceptionOffLine), std::make_shared<ByteBuffer>());
}

// Returns how many events were taken, including those whose handler threw. Without a Lua host,
// events are still taken and closed, but not delivered.
int NetworkManager::ProcessPendingEvents(int eventLimit) {
    Pump& pump = Slot<Pump>();
    const Ref<LuaManager> lua = LuaManager::Instance();
    int processed = 0;
    // After an overflow the queue may hold packets from behind the lost one, which a large quota would reach.
    for (; processed < eventLimit && !pump.queueOverflowFlag; ++processed) {
        auto event = pump.mEvents.TryDequeue();
        if (!event) break;
        // Subtracted before the call, so a handler that asks for the pending bytes does not find
        // its own event among them.
        pump.pendingEventBytes -= event->bytes;
        // Caught for each event, so that one failing handler does not hold up the events behind
        // it.
        try {
            if (lua) lua->CallFunctionNoReturn(LuaSocketFunction, event->type, event->data);
        } catch (const std::exception& error) {
            ++pump.luaDispatchFailureCount;
            // Qualified because the member Describe(Fields&) hides the free function of that name.
            Log::Error("Network event dispatch failed. type=" + event->type + "\n" + torvane::Describe(error));
        }
        // Stands after the catch, so the buffer is closed on success and failure alike. A script
        // has to read what it needs before its handler returns.
        ReleaseEvent(*event);
    }
    return processed;
}

void NetworkManager::WarnIfBacklogged(int processedCount, int eventLimit) {
    // An unused quota means that the queue ran empty or overflowed, and neither is a backlog.
    if (processedCount < eventLimit) return;
    const int pending = PendingEventCount();
    const double now = Time::RealtimeSinceStartup();
    if (pending < PositiveOr(backlogWarningThreshold, DefaultBacklogWarningThreshold)) return;
    if (now < nextBacklogWarningTime) return;
    // Limits the warnings. With the defaults, a frame that took 100 events and leaves 350 waiting
    // warns, and the next warning comes 5 seconds later at the earliest.
    nextBacklogWarningTime = now + PositiveOr(backlogWarningIntervalSeconds, DefaultBacklogWarningIntervalSeconds);
    Log::Warning(fmt::format("Network event queue backlog. pending={}, processedThisFrame={}, peak={}", pending,
                             processedCount, PeakPendingEventCount()));
}

int NetworkManager::PendingEventCount() { return Slot<Pump>().mEvents.Count(); }
int NetworkManager::PeakPendingEventCount() { return Slot<Pump>().mEvents.PeakCount(); }
int64_t NetworkManager::TotalEnqueuedEventCount() { return Slot<Pump>().mEvents.TotalEnqueuedCount(); }
int64_t NetworkManager::TotalDequeuedEventCount() { return Slot<Pump>().mEvents.TotalDequeuedCount(); }
int64_t NetworkManager::TotalDiscardedEventCount() { return Slot<Pump>().mEvents.TotalDiscardedCount(); }
int NetworkManager::LuaDispatchFailureCount() { return Slot<Pump>().luaDispatchFailureCount; }
int64_t NetworkManager::TotalQueueOverflowCount() { return Slot<Pump>().totalQueueOverflowCount; }
// Can briefly include an event that is about to be refused, because AddEvent counts the bytes
// before it tries the queue.
int64_t NetworkManager::PendingEventBytes() { return Slot<Pump>().pendingEventBytes; }

}  // namespace torvane

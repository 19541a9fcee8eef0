/*
 * Carries string messages from whichever thread sends them to components on the main thread.
 * `Send` appends to an inbox that the senders share with the engine's `Delivery` slot. In the
 * `NativeMessages` phase `Delivery` takes the whole batch and hands each message to the receivers
 * on the object it names.
 */
#include "engine/native/messages.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>
#include <vector>

#include "base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace torvane {

struct NativeMessageSender::Inbox {
    struct Message {
        std::string object, member, text;
    };

    // Swaps the list out, so the lock is free while receivers run. A message that a receiver sends
    // waits for the next batch.
    std::vector<Message> Take() {
        const std::lock_guard lock(mutex);
        return std::exchange(waiting, {});
    }

    void Close() {
        const std::lock_guard lock(mutex);
        closed = true;
        waiting.clear();
    }

    std::mutex mutex;
    std::vector<Message> waiting;
    bool closed = false;
};

namespace {

using Inbox = NativeMessageSender::Inbox;

// The bridges are roots. A script's button that happens to be named "android" must not swallow their messages.
const SceneObject* FindAddressee(std::string_view name) {
    for (const Transform* root : SceneObject::Roots()) {
        const SceneObject& object = root->GetSceneObject();
        if (object.Name() == name && object.ActiveSelf() && object.GetComponent<NativeMessageReceiver>())
            return &object;
    }
    return SceneObject::Find(name);
}

void Deliver(const Inbox::Message& message) {
    const SceneObject* object = FindAddressee(message.object);
    if (!object) {
        return Log::Error(fmt::format("Native message {}: there is no object '{}'.", message.member, message.object));
    }
    bool taken = false;
    for (auto* receiver : object->GetComponents<NativeMessageReceiver>()) {
        // `|=` does not short-circuit: every receiver on the object gets the message, even after
        // one has taken it.
        taken |= receiver->Receive(message.member, message.text);
    }
    if (!taken) Log::Error(fmt::format("Native message {}: '{}' has no such member.", message.member, message.object));
}

struct Delivery {
    Delivery() {
        Engine::Current().On(Phase::NativeMessages, [this] {
            // Each message has its own guard, so one that throws does not cost the rest of the
            // batch.
            for (const auto& message : inbox->Take()) Log::Guard([&] { Deliver(message); });
        });
    }
    // Senders can outlive the engine. They co-own the inbox, so a late `Send` finds it closed, not
    // gone.
    ~Delivery() { inbox->Close(); }

    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
};

}  // namespace

NativeMessageSender::NativeMessageSender() : inbox(Slot<Delivery>().inbox) {}

void NativeMessageSender::Send(std::string object, std::string member, std::string text) const {
    const std::lock_guard lock(inbox->mutex);
    if (!inbox->closed) inbox->waiting.push_back({std::move(object), std::move(member), std::move(text)});
}

}  // namespace torvane

// The native layer's string messages. Each names an active scene object, a member and one text, and is delivered on the
// main thread at the start of a frame, in the order it was sent. A text may be a secret and is never logged here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace torvane {

// What a component implements to take the messages addressed to its object.
class NativeMessageReceiver {
public:
    virtual ~NativeMessageReceiver() = default;
    // False when the component has no such member. What it raises is logged.
    virtual bool Receive(std::string_view member, const std::string& text) = 0;
};

// Sends messages to the engine that was running when it was made, which must be on the main thread. Any thread may then
// use it or a copy, at any time: once that engine has stopped, messages are dropped.
class NativeMessageSender {
public:
    NativeMessageSender();
    void Send(std::string object, std::string member, std::string text) const;

    struct Inbox;

private:
    std::shared_ptr<Inbox> inbox;
};

}  // namespace torvane

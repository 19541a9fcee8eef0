// What the two bridges share: the tables by which a native message finds its way to the scripts.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_value.h"

namespace torvane {

// A message that is only logged, passed on to a script function, or both.
struct Relay {
    enum Options { None = 0, LogText = 1, DropErrors = 2 };

    std::string_view member;
    std::string_view module, function;  // empty when no script hears of it
    std::string_view info;              // the line to log first, if any; the text follows it only with LogText
    Options options = None;

    void Pass(const std::string& text) const;
};

constexpr Relay::Options operator|(Relay::Options a, Relay::Options b) { return Relay::Options(int{a} | int{b}); }

// All the messages that a `Bridge` takes.
template <class Bridge>
struct MessageTable {
    // A message with an effect of its own.
    struct Handler {
        std::string_view member;
        void (*effect)(Bridge& bridge, const std::string& text);
    };

    bool Deliver(Bridge& bridge, std::string_view member, const std::string& text) const {
        if (const auto relay = std::ranges::find(relays, member, &Relay::member); relay != relays.end()) {
            relay->Pass(text);
            return true;
        }
        const auto handler = std::ranges::find(handlers, member, &Handler::member);
        if (handler != handlers.end()) handler->effect(bridge, text);
        return handler != handlers.end();
    }

    std::vector<std::string_view> Names() const {
        std::vector<std::string_view> names;
        for (const Relay& relay : relays) names.push_back(relay.member);
        for (const Handler& handler : handlers) names.push_back(handler.member);
        return names;
    }

    std::span<const Relay> relays;
    std::span<const Handler> handlers;
};

// Calls the function that is waiting, and then forgets it. One that raises goes on waiting, and so does the function of
// a request that was made during the call.
void AnswerOnce(LuaFunctionHandle& waiting, const std::string& text);

// Gives a picked picture to the function that asked for it, or else to the chat.
void HandOverPicture(const LuaFunctionHandle& handler, const std::string& path);

// Has the scripts show the player a line.
void ShowTip(std::string_view text);

// A number in a message. FormatException, which does not quote the text, when it is none.
float ReadMessageNumber(std::string_view text);

// Shows how far the download of a new package has come.
void ShowDownloadProgress(float percent);

}  // namespace torvane

// The host's one way into Java. Any thread may call. Where no runtime is installed, which is everywhere but on Android,
// every call raises JavaException.
//
//     const JavaObject plugin = Java::Class("com.example.Plugin");
//     const auto reply = plugin.Call<std::string>("greet", Java::CurrentActivity(), "text", 3, true);
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/native/value.h"

namespace torvane {

// Answers the calls of a Java interface, on whichever thread Java makes them. What it raises is a Java exception there.
using JavaProxyHandler = std::function<NativeValue(std::string_view method, NativeArguments arguments)>;

// A back end. Classes go by their binary names, such as "android.os.Build$VERSION".
class JavaRuntime {
public:
    virtual ~JavaRuntime() = default;

    virtual JavaObject FindClass(std::string_view name) = 0;
    virtual JavaObject Construct(std::string_view name, NativeArguments arguments) = 0;
    virtual JavaObject MakeProxy(std::string_view interface, JavaProxyHandler handler) = 0;
    // Waits for the proxy calls that are running. Later ones do not reach their handlers.
    virtual void Close() = 0;
};

namespace Java {

// The engine's own class in the app, which holds the activity and takes the native layer's messages.
inline constexpr std::string_view PlayerClass = "com.torvane.player.TorvanePlayer";

// Main thread, once, before the first call. The runtime is closed when the engine stops.
void Install(std::shared_ptr<JavaRuntime> runtime);

JavaObject Class(std::string_view name);

JavaObject Construct(std::string_view name, NativeArguments arguments);
template <class... Args>
JavaObject New(std::string_view name, const Args&... arguments) {
    return Construct(name, std::vector<NativeValue>{NativeValue(arguments)...});
}

// An object that implements the interface. The handler is kept for as long as Java may call it, and may be destroyed on
// any thread: it must hold no script function.
JavaObject Proxy(std::string_view interface, JavaProxyHandler handler);

// The game's host activity, looked up afresh.
JavaObject CurrentActivity();

// Has the activity run `action` on Android's UI thread, and returns at once.
void RunOnUiThread(std::function<void()> action);

}  // namespace Java
}  // namespace torvane

/*
 * Holds the one installed Java back end and forwards the free functions to it through Runtime(),
 * which raises as long as there is none. Install has to come before the other calls.
 */
#include "engine/native/java.h"

#include "engine/scene/engine.h"

namespace torvane::Java {
namespace {

struct State {
    std::shared_ptr<JavaRuntime> runtime;
};

JavaRuntime& Runtime() {
    const auto& runtime = Slot<State>().runtime;
    if (!runtime) throw JavaException("This platform has no Java layer.");
    return *runtime;
}

}  // namespace

void Install(std::shared_ptr<JavaRuntime> runtime) {
    auto& installed = Slot<State>().runtime;
    // Tested before anything changes, so a second Install leaves the first runtime in place and
    // registers no second Close.
    if (installed) throw InvalidOperationException("A Java runtime is installed already.");
    installed = std::move(runtime);
    Engine::Current().On(Phase::Stop, [] { Runtime().Close(); });
}

JavaObject Class(std::string_view name) { return Runtime().FindClass(name); }

JavaObject Construct(std::string_view name, NativeArguments arguments) { return Runtime().Construct(name, arguments); }

JavaObject Proxy(std::string_view interface, JavaProxyHandler handler) {
    return Runtime().MakeProxy(interface, std::move(handler));
}

JavaObject CurrentActivity() { return Class(PlayerClass).Get<JavaObject>("currentActivity"); }

void RunOnUiThread(std::function<void()> action) {
    // Owns the action, because Java may run it after this function has returned. The empty value
    // stands for the missing result of `run`.
    const auto run = [action = std::move(action)](std::string_view, NativeArguments) {
        action();
        return NativeValue();
    };
    CurrentActivity().Call("runOnUiThread", Proxy("java.lang.Runnable", run));
}

}  // namespace torvane::Java

/*
 * Makes Java objects whose calls and field reads all go to one responder, with the class name and
 * an instance number to tell them apart. Proxies differ: their method calls go to the engine's
 * handler until the runtime is closed. Each object co-owns `Shared`, so the responder lasts as
 * long as the objects do.
 */
#include "engine/native/simulated/imitation_java.h"

#include <atomic>
#include <mutex>

namespace torvane {

struct ImitationJava::Shared {
    Responder responder;
    std::atomic<int> lastInstance = 0;
    std::recursive_mutex proxyGate;  // held while a handler runs, which may call another proxy
    bool closed = false;
};

namespace {

struct Imitation : JavaObject::Peer {
    Imitation(std::shared_ptr<ImitationJava::Shared> shared, std::string_view className, int instance)
        : shared(std::move(shared)), className(className), instance(instance) {}

    NativeValue Invoke(std::string_view method, NativeArguments arguments) override {
        return shared->responder({className, instance, method, false, arguments});
    }
    NativeValue Field(std::string_view name) override { return shared->responder({className, instance, name, true}); }

    std::shared_ptr<ImitationJava::Shared> shared;
    std::string className;
    int instance;
};

struct Proxy final : Imitation {
    using Imitation::Imitation;

    NativeValue Invoke(std::string_view method, NativeArguments arguments) override {
        // Holding the gate makes `Close` wait for a handler running on another thread. Once it
        // returns, calls to a proxy give null.
        const std::lock_guard lock(shared->proxyGate);
        return shared->closed ? NativeValue() : handler(method, arguments);
    }

    JavaProxyHandler handler;
};

}  // namespace

ImitationJava::ImitationJava(Responder responder) : shared(std::make_shared<Shared>(std::move(responder))) {}

JavaObject ImitationJava::MakeObject(std::string_view className) {
    // Counts up before use, so objects start at 1 and 0 is left for classes.
    return JavaObject(std::make_shared<Imitation>(shared, className, ++shared->lastInstance));
}

std::string ImitationJava::ClassOf(const JavaObject& object) {
    // Throws std::bad_cast for an object of another runtime.
    return dynamic_cast<const Imitation&>(*object.GetPeer()).className;
}

JavaObject ImitationJava::FindClass(std::string_view name) {
    // Any name is found; nothing checks that such a class exists.
    return JavaObject(std::make_shared<Imitation>(shared, name, 0));
}

JavaObject ImitationJava::Construct(std::string_view name, NativeArguments arguments) {
    JavaObject object = MakeObject(name);
    // Reported after the object has its number, so the responder can link these arguments to later
    // calls on it.
    object.Invoke(Constructor, arguments);
    return object;
}

JavaObject ImitationJava::MakeProxy(std::string_view interface, JavaProxyHandler handler) {
    auto proxy = std::make_shared<Proxy>(shared, interface, ++shared->lastInstance);
    proxy->handler = std::move(handler);
    return JavaObject(std::move(proxy));
}

void ImitationJava::Close() {
    const std::lock_guard lock(shared->proxyGate);
    shared->closed = true;
}

}  // namespace torvane

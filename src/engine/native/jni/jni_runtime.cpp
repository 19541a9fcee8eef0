/*
 * Implements the Java back end on JNI and connects the app's player class to the host's message
 * sender. Calls into Java go through a JniLink. Calls back arrive in CallHandler with the address
 * of a heap-allocated Handler, which MakeProxy gave to `Proxies` as a long and which freeHandler
 * deletes. What a handler raises becomes a Java exception at that border.
 */
#include "engine/native/jni/jni_runtime.h"

#include "engine/native/java.h"
#include "engine/native/jni/jni_link.h"
#include "engine/native/messages.h"

namespace torvane {
namespace {

// Owned by the Java class `Proxies`, which frees it once its proxy is unreachable or the runtime is closed.
struct Handler {
    // Shared, so that a callback can convert its values whether or not the runtime object still
    // exists.
    std::shared_ptr<const JniLink> link;
    JavaProxyHandler function;
};

void RaiseInJava(JNIEnv& env, const std::exception& error) try {
    const jclass type = Checked(env, env.FindClass("java/lang/RuntimeException"));
    const jmethodID create = Checked(env, env.GetMethodID(type, "<init>", "(Ljava/lang/String;)V"));
    // Throw only marks the exception as pending. Java sees it once the native method returns.
    env.Throw(static_cast<jthrowable>(Checked(env, env.NewObject(type, create, ToJavaText(env, Describe(error))))));
} catch (const std::exception&) {
    // Java has no memory left for an exception. The call gives null instead; nothing may unwind into its frames.
}

jobject JNICALL CallHandler(JNIEnv* env, jclass, jlong address, jstring method, jobjectArray arguments) {
    // These are references into the Handler, so it must not be freed before the call returns.
    const auto& [link, function] = *reinterpret_cast<const Handler*>(address);
    try {
        // Arguments become C++ values, the handler runs, and its answer becomes a local reference.
        // There is no JniFrame here: the virtual machine frees a native method's local references
        // on return, while a frame would free the answer too early.
        return link->ToJava(*env, function(FromJavaText(*env, method), link->FromJava(*env, arguments)));
    } catch (const std::exception& error) {
        RaiseInJava(*env, error);
        return nullptr;
    }
}

// Destroys the function and all it captured on whichever thread Java calls from.
void JNICALL FreeHandler(JNIEnv*, jclass, jlong address) { delete reinterpret_cast<Handler*>(address); }

// The JDK's header forgot the `const`.
template <class Function>
JNINativeMethod NativeMethod(const char* name, const char* signature, Function* function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

class JniRuntime final : public JavaRuntime {
public:
    explicit JniRuntime(JavaVM& vm) : link(std::make_shared<JniLink>(vm)) {
        const JniFrame frame(vm);
        JNIEnv& env = frame.Env();
        const jclass type = Checked(env, env.FindClass("com/torvane/player/Proxies"));
        // Names and signatures must match the native methods of the Java class; 'J' is the
        // handler's address. Registering them by hand spares exported names, so the functions can
        // stay local to this file.
        const JNINativeMethod natives[] = {
            NativeMethod("callHandler", "(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;", CallHandler),
            NativeMethod("freeHandler", "(J)V", FreeHandler),
        };
        Checked(env, env.RegisterNatives(type, natives, std::size(natives)));
        make = Checked(env, env.GetMethodID(type, "make", "(Ljava/lang/String;J)Ljava/lang/Object;"));
        close = Checked(env, env.GetMethodID(type, "close", "()V"));
        const jmethodID create = Checked(env, env.GetMethodID(type, "<init>", "()V"));
        // The global reference also keeps the class loaded, on which the IDs `make` and `close`
        // depend.
        proxies = link->Keep(env, Checked(env, env.NewObject(type, create)));
    }

    JavaObject FindClass(std::string_view name) override { return link->FindClass(name).As<JavaObject>(); }

    JavaObject Construct(std::string_view name, NativeArguments arguments) override {
        return link->Construct(name, arguments).As<JavaObject>();
    }

    JavaObject MakeProxy(std::string_view interface, JavaProxyHandler handler) override {
        const JniFrame frame(link->Vm());
        JNIEnv& env = frame.Env();
        const jstring name = ToJavaText(env, interface);
        // Allocated after the name is converted, so a failure there leaves no handler behind. A
        // jlong has 64 bits and holds a pointer of either width.
        const auto address = reinterpret_cast<jlong>(new Handler{link, std::move(handler)});
        const jobject proxy = Checked(env, env.CallObjectMethod(proxies.get(), make, name, address));
        return link->FromJava(env, proxy).As<JavaObject>();
    }

    void Close() override {
        const JniFrame frame(link->Vm());
        frame.Env().CallVoidMethod(proxies.get(), close);
        // A void call has no result to pass through Checked, so the pending exception is looked
        // for directly.
        ThrowPendingJavaException(frame.Env());
    }

private:
    std::shared_ptr<const JniLink> link;
    JniLink::Global proxies;
    jmethodID make, close;
};

}  // namespace

void InstallJniRuntime(JavaVM& vm) {
    // Has to come first, since Class and Proxy below go through the installed runtime.
    Java::Install(std::make_shared<JniRuntime>(vm));
    // The sender is made here, on the installing thread, and not when Java calls. The sink must
    // pass three texts, which go to Send in the same order.
    const auto send = [sender = NativeMessageSender()](std::string_view, NativeArguments texts) {
        sender.Send(texts[0].As<std::string>(), texts[1].As<std::string>(), texts[2].As<std::string>());
        return NativeValue();
    };
    Java::Class(Java::PlayerClass).Call("connect", Java::Proxy("com.torvane.player.TorvanePlayer$MessageSink", send));
}

}  // namespace torvane

/*
 * Moves threads, references and values between C++ and the Java virtual machine. JniLink looks up
 * its classes and method IDs once, in its constructor. Its calls then open a JniFrame, turn their
 * arguments into Java objects and go through a static method of `Members`, whose result FromJava
 * turns back. Texts and five box types return as plain values, other objects as a JavaObject whose
 * peer holds a global reference and the link. Checked turns a pending Java exception into a C++
 * one before more JNI calls follow, since JNI permits only a few while one is pending.
 */
#include "engine/native/jni/jni_link.h"

#include <fmt/format.h>

#include "base/text.h"

namespace torvane {
namespace {

// A thread that ends while it is attached brings Android's virtual machine down.
struct Attachment {
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
    JavaVM* vm = nullptr;
};

// Android declares the out parameter as JNIEnv**, the JDK as void**.
template <class Out>
jint Attach(JavaVM& vm, jint (JavaVM::*attach)(Out, void*), JNIEnv*& env) {
    // `Out` is deduced from the type of the member function, so the same cast compiles against
    // either header.
    return (vm.*attach)(reinterpret_cast<Out>(&env), nullptr);
}

// Null when the thread cannot be attached.
JNIEnv* FindEnv(JavaVM& vm) {
    JNIEnv* env = nullptr;
    if (vm.GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    // As a daemon, the thread does not keep the virtual machine from shutting down.
    if (Attach(vm, &JavaVM::AttachCurrentThreadAsDaemon, env) != JNI_OK) return nullptr;
    // Reached only on a thread that was not attached yet. Java's own threads return above and are
    // not detached by this code.
    thread_local Attachment attachment;
    attachment.vm = &vm;
    return env;
}

JNIEnv& RequireEnv(JavaVM& vm) {
    JNIEnv* env = FindEnv(vm);
    if (!env) throw JavaException("This thread cannot be attached to the Java virtual machine.");
    return *env;
}

jclass AsClass(const JniLink::Global& type) { return static_cast<jclass>(type.get()); }

// Holding the link keeps its class references, and so its method IDs, valid for as long as the
// object is in use.
struct JniPeer final : JavaObject::Peer {
    JniPeer(std::shared_ptr<const JniLink> link, JniLink::Global object)
        : link(std::move(link)), object(std::move(object)) {}

    NativeValue Invoke(std::string_view method, NativeArguments arguments) override {
        return link->Call(object.get(), method, arguments);
    }
    NativeValue Field(std::string_view name) override { return link->Field(object.get(), name); }

    std::shared_ptr<const JniLink> link;
    JniLink::Global object;
};

template <class T, class Convert>
jobjectArray ToArray(JNIEnv& env, jclass type, std::span<const T> values, Convert convert) {
    const auto array = Checked(env, env.NewObjectArray(static_cast<jsize>(values.size()), type, nullptr));
    jsize index = 0;
    for (const T& value : values) {
        const jobject element = convert(value);
        env.SetObjectArrayElement(array, index++, element);
        // The array has its own reference by now. Without this, a long array would pile up local
        // references beyond the 32 that the frame reserves.
        env.DeleteLocalRef(element);
    }
    return array;
}

// Merges lambdas into one overload set, from which std::visit picks the one for the type that the
// value holds.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

}  // namespace

JniFrame::JniFrame(JavaVM& vm) : env(RequireEnv(vm)) {
    constexpr jint Capacity = 32;
    // When this raises, the destructor does not run, so a frame that was not pushed is not popped
    // either.
    if (env.PushLocalFrame(Capacity) != JNI_OK) ThrowPendingJavaException(env);
}

// The null says that no local reference is carried out of the frame. JNI permits this call even
// while an exception is pending.
JniFrame::~JniFrame() { env.PopLocalFrame(nullptr); }

void ThrowPendingJavaException(JNIEnv& env) {
    if (!env.ExceptionCheck()) return;
    const jthrowable thrown = env.ExceptionOccurred();
    // Cleared before the lookup and the call below, which JNI forbids while an exception is
    // pending.
    env.ExceptionClear();
    const jmethodID toString = env.GetMethodID(env.GetObjectClass(thrown), "toString", "()Ljava/lang/String;");
    const auto text = static_cast<jstring>(env.CallObjectMethod(thrown, toString));
    // `toString` may itself raise or give null. Its exception is then cleared too, so that none
    // stays pending when the C++ one leaves.
    if (!env.ExceptionCheck() && text) throw JavaException(FromJavaText(env, text));
    env.ExceptionClear();
    throw JavaException("A Java exception that cannot describe itself.");
}

jstring ToJavaText(JNIEnv& env, std::string_view text) {
    const std::u16string units = ToUtf16(text);
    // The length counts UTF-16 units, so a NUL does not end the text and an emoji such as a
    // smiling face counts as two.
    return Checked(env, env.NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size())));
}

std::string FromJavaText(JNIEnv& env, jstring text) {
    // `text` must not be null. Length and copy both count UTF-16 units, and the copy goes into the
    // string's own buffer, so there is nothing to release.
    std::u16string units(env.GetStringLength(text), u'\0');
    env.GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return FromUtf16(units);
}

JniLink::JniLink(JavaVM& vm) : vm(vm) {
    const JniFrame frame(vm);
    JNIEnv& env = frame.Env();
    const auto load = [&](const std::string& name) { return Keep(env, Checked(env, env.FindClass(name.c_str()))); };
    const auto staticMethod = [&](const Global& type, const char* name, const std::string& signature) {
        return Checked(env, env.GetStaticMethodID(AsClass(type), name, signature.c_str()));
    };
    // For "Integer" and 'I' the signatures become "(I)Ljava/lang/Integer;" and "()I". A name that
    // Java does not know raises at once, so a finished link has all its IDs.
    const auto box = [&](std::string_view name, char letter, const char* unwrap) {
        const Global type = load(fmt::format("java/lang/{}", name));
        return Box{type, staticMethod(type, "valueOf", fmt::format("({})Ljava/lang/{};", letter, name)),
                   Checked(env, env.GetMethodID(AsClass(type), unwrap, fmt::format("(){}", letter).c_str()))};
    };

    objectClass = load("java/lang/Object");
    stringClass = load("java/lang/String");
    booleans = box("Boolean", 'Z', "booleanValue");
    integers = box("Integer", 'I', "intValue");
    longs = box("Long", 'J', "longValue");
    floats = box("Float", 'F', "floatValue");
    doubles = box("Double", 'D', "doubleValue");

    // On Android, FindClass sees only system classes from a thread that native code attached. The
    // link must therefore be made on a thread where the app's classes can be found; later lookups
    // by name go through `Members`.
    members = load("com/torvane/player/Members");
    findClass = staticMethod(members, "findClass", "(Ljava/lang/String;)Ljava/lang/Object;");
    construct = staticMethod(members, "construct", "(Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;");
    call = staticMethod(members, "call", "(Ljava/lang/Object;Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;");
    field = staticMethod(members, "field", "(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/Object;");
}

JniLink::Global JniLink::Keep(JNIEnv& env, jobject object) const {
    const jobject global = env.NewGlobalRef(object);
    if (!global) throw JavaException("The Java virtual machine has no room for another reference.");
    // Captures the machine and not the link, as the link's own references use this deleter too and
    // would otherwise keep it alive for good. FindEnv attaches the dropping thread if need be, and
    // reports failure by null because a deleter must not raise.
    return Global(global, [vm = &vm](jobject kept) {
        if (JNIEnv* current = FindEnv(*vm)) current->DeleteGlobalRef(kept);
    });
}

jobject JniLink::ToJava(JNIEnv& env, const NativeValue& value) const {
    const auto wrap = [&](const Box& box, jvalue plain) {
        // Passing a jvalue lets one lambda serve all the boxes. The union member that a caller
        // sets must be the one that the `valueOf` signature reads, such as `.j` for 'J'.
        return Checked(env, env.CallStaticObjectMethodA(AsClass(box.type), box.wrap, &plain));
    };
    const auto text = [&](const std::string& plain) -> jobject { return ToJavaText(env, plain); };
    const Overloaded convert{
        [](std::monostate) -> jobject { return nullptr; },
        [&](bool flag) { return wrap(booleans, {.z = flag}); },
        [&](int32_t number) { return wrap(integers, {.i = number}); },
        [&](int64_t number) { return wrap(longs, {.j = number}); },
        [&](float number) { return wrap(floats, {.f = number}); },
        [&](double number) { return wrap(doubles, {.d = number}); },
        text,
        [&](const NativeValue::Texts& texts) -> jobject {
            return ToArray<std::string>(env, AsClass(stringClass), texts, text);
        },
        [&](const JavaObject& object) {
            // A new local reference, which ToArray may delete while the peer keeps its global one.
            // A peer of another back end raises std::bad_cast.
            return env.NewLocalRef(dynamic_cast<const JniPeer&>(*object.GetPeer()).object.get());
        },
    };
    return std::visit(convert, value.Get());
}

jobjectArray JniLink::ToJava(JNIEnv& env, NativeArguments values) const {
    return ToArray(env, AsClass(objectClass), values, [&](const NativeValue& value) { return ToJava(env, value); });
}

NativeValue JniLink::FromJava(JNIEnv& env, jobject object) const {
    if (!object) return {};
    const auto is = [&](const Global& type) { return env.IsInstanceOf(object, AsClass(type)); };
    if (is(stringClass)) return FromJavaText(env, static_cast<jstring>(object));
    if (is(booleans.type)) return Checked<bool>(env, env.CallBooleanMethod(object, booleans.unwrap));
    if (is(integers.type)) return Checked<int32_t>(env, env.CallIntMethod(object, integers.unwrap));
    if (is(longs.type)) return Checked<int64_t>(env, env.CallLongMethod(object, longs.unwrap));
    if (is(floats.type)) return Checked(env, env.CallFloatMethod(object, floats.unwrap));
    if (is(doubles.type)) return Checked(env, env.CallDoubleMethod(object, doubles.unwrap));
    // Whatever matched no case above, such as a Short or an array, stays a Java object.
    // shared_from_this needs a shared_ptr that owns the link already, so this must not be reached
    // from the constructor.
    return JavaObject(std::make_shared<JniPeer>(shared_from_this(), Keep(env, object)));
}

std::vector<NativeValue> JniLink::FromJava(JNIEnv& env, jobjectArray objects) const {
    // A null array gives an empty list.
    std::vector<NativeValue> values(objects ? env.GetArrayLength(objects) : 0);
    jsize index = 0;
    for (NativeValue& value : values) {
        const jobject element = Checked(env, env.GetObjectArrayElement(objects, index++));
        value = FromJava(env, element);
        env.DeleteLocalRef(element);
    }
    return values;
}

template <class... Args>
NativeValue JniLink::CallMembers(JNIEnv& env, jmethodID method, Args... arguments) const {
    // The arguments pass through C varargs, which check nothing: they must be Java references in
    // the order of the signature given in the constructor.
    return FromJava(env, Checked(env, env.CallStaticObjectMethod(AsClass(members), method, arguments...)));
}

NativeValue JniLink::FindClass(std::string_view name) const {
    // Opened before the conversions, whose local references it frees. By then the result is a C++
    // value or holds a global reference.
    const JniFrame frame(vm);
    JNIEnv& env = frame.Env();
    return CallMembers(env, findClass, ToJavaText(env, name));
}

NativeValue JniLink::Construct(std::string_view name, NativeArguments arguments) const {
    const JniFrame frame(vm);
    JNIEnv& env = frame.Env();
    return CallMembers(env, construct, ToJavaText(env, name), ToJava(env, arguments));
}

NativeValue JniLink::Call(jobject target, std::string_view method, NativeArguments arguments) const {
    const JniFrame frame(vm);
    JNIEnv& env = frame.Env();
    return CallMembers(env, call, target, ToJavaText(env, method), ToJava(env, arguments));
}

NativeValue JniLink::Field(jobject target, std::string_view name) const {
    const JniFrame frame(vm);
    JNIEnv& env = frame.Env();
    return CallMembers(env, field, target, ToJavaText(env, name));
}

}  // namespace torvane

// The plumbing under the JNI back end: threads, references, and values in both directions.
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/native/value.h"

namespace torvane {

// The calling thread's environment, with a frame that frees every local reference made while it lives.
class JniFrame {
public:
    explicit JniFrame(JavaVM& vm);
    ~JniFrame();
    JniFrame(const JniFrame&) = delete;
    JniFrame& operator=(const JniFrame&) = delete;

    JNIEnv& Env() const { return env; }

private:
    JNIEnv& env;
};

// Raises the pending Java exception, if there is one, as a JavaException.
void ThrowPendingJavaException(JNIEnv& env);

// The result of a JNI call that may have raised.
template <class T>
T Checked(JNIEnv& env, T result) {
    ThrowPendingJavaException(env);
    return result;
}

// Texts cross as UTF-16, since JNI's own "UTF" spells emoji and NUL in a way that is not UTF-8.
jstring ToJavaText(JNIEnv& env, std::string_view text);
std::string FromJavaText(JNIEnv& env, jstring text);

// The classes and methods that every call needs. Each Java object of the host shares it. It never changes once made.
class JniLink : public std::enable_shared_from_this<JniLink> {
public:
    explicit JniLink(JavaVM& vm);

    JavaVM& Vm() const { return vm; }

    // What goes to Java is a local reference. Null stays null.
    jobject ToJava(JNIEnv& env, const NativeValue& value) const;
    jobjectArray ToJava(JNIEnv& env, NativeArguments values) const;
    NativeValue FromJava(JNIEnv& env, jobject object) const;
    std::vector<NativeValue> FromJava(JNIEnv& env, jobjectArray objects) const;

    // The static methods of the Java class `Members`.
    NativeValue FindClass(std::string_view name) const;
    NativeValue Construct(std::string_view name, NativeArguments arguments) const;
    NativeValue Call(jobject target, std::string_view method, NativeArguments arguments) const;
    NativeValue Field(jobject target, std::string_view name) const;

    // A global reference, which any thread may drop.
    using Global = std::shared_ptr<_jobject>;
    Global Keep(JNIEnv& env, jobject object) const;

private:
    struct Box {
        Global type;
        jmethodID wrap = nullptr;
        jmethodID unwrap = nullptr;
    };

    template <class... Args>
    NativeValue CallMembers(JNIEnv& env, jmethodID method, Args... arguments) const;

    JavaVM& vm;
    Global objectClass, stringClass, members;
    Box booleans, integers, longs, floats, doubles;
    jmethodID findClass, construct, call, field;
};

}  // namespace torvane

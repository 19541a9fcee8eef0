#include "support/jvm/jvm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "engine/native/java.h"
#include "engine/native/jni/jni_runtime.h"

// The virtual machine is never torn down, and the leak checker cannot see into its heap.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\nleak:libjimage.so\n"; }

namespace torvane {
namespace {

// A process can make only one virtual machine, so it and what it prints are the process's.
std::mutex outputMutex;
std::string output;

jint JNICALL KeepOutput(FILE*, const char* format, va_list arguments) {
    char line[1024];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    const std::lock_guard lock(outputMutex);
    output += line;
    return length;
}

JavaVM& StartVm() {
    const auto option = [](const char* text, void* extra = nullptr) {
        return JavaVMOption{const_cast<char*>(text), extra};
    };
    JavaVMOption options[] = {
        option("vfprintf", reinterpret_cast<void*>(KeepOutput)),
        option("-Djava.class.path=" TORVANE_CLASS_PATH),
        option("-Xcheck:jni"),
        option("-Xint"),
        option("-Xmx64m"),
        option("-XX:+UseSerialGC"),
        option("-XX:-UsePerfData"),
    };
    JavaVMInitArgs settings{JNI_VERSION_1_8, std::size(options), options, false};
    JavaVM* vm = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm, &env, &settings) != JNI_OK) throw JavaException("No Java virtual machine: " + output);
    return *vm;
}

}  // namespace

WithJvm::WithJvm() {
    static JavaVM& vm = StartVm();
    InstallJniRuntime(vm);
    Java::Class("test.HostActivity").Call("launch");
}

WithJvm::~WithJvm() {
    const std::lock_guard lock(outputMutex);
    EXPECT_EQ(std::exchange(output, ""), "");
}

}  // namespace torvane

#pragma once

namespace torvane {

// Gives the running engine a real Java virtual machine, with the classes under java/ and a fresh host activity. The
// test fails if the machine's JNI checks (-Xcheck:jni) have had anything to say by the time this object goes.
class WithJvm {
public:
    WithJvm();
    ~WithJvm();
    WithJvm(const WithJvm&) = delete;
    WithJvm& operator=(const WithJvm&) = delete;
};

}  // namespace torvane

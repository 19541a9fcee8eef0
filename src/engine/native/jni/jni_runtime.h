// The real Java back end, for an Android build. It needs the classes under java/ in the app.
#pragma once

#include <jni.h>

namespace torvane {

// Makes `vm` the running engine's Java runtime and connects `TorvanePlayer.sendMessage` to it. Call it on the main
// thread, which Java must have started so that it sees the app's classes. Other threads are attached when they first
// call. JavaException when the engine's Java classes are missing.
void InstallJniRuntime(JavaVM& vm);

}  // namespace torvane

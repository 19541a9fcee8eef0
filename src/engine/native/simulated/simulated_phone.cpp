/*
 * Picks the Android or the iOS simulation by the engine's platform; other platforms get neither.
 */
#include "engine/native/simulated/simulated_phone.h"

#include "engine/native/simulated/layers.h"
#include "engine/scene/application.h"

namespace torvane {

void SimulatePhone() {
    if (Application::Platform() == RuntimePlatform::Android) SimulateAndroidLayer();
    if (Application::Platform() == RuntimePlatform::IPhone) SimulateIosLayer();
}

}  // namespace torvane

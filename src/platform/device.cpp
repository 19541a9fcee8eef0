#include "platform/device.h"

#include "base/log.h"
#include "engine/scene/application.h"
#include "platform/android_manager.h"
#include "platform/ios_manager.h"

namespace torvane {

std::string ReadClipboard() {
    if (Application::Platform() == RuntimePlatform::Android) return AndroidManager::StringPaste().value_or("");
    return Application::Platform() == RuntimePlatform::IPhone ? IOSManager::StringPaste() : "";
}

std::optional<std::string> Util::GetMacDress() {
    if (Application::Platform() == RuntimePlatform::Android) return AndroidManager::GetImei();
    if (Application::Platform() != RuntimePlatform::IPhone) return "";
    const std::string identifier = IOSManager::GetIOSDeviceID();
    torvane::Log::Error("mac1:" + identifier);
    return identifier;
}

}  // namespace torvane

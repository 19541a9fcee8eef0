/*
 * Sets up crash reporting and push through the replaceable functions in Slot<VendorSdks>(), whose
 * defaults do nothing. Both set-ups stop with a warning in a 64-bit process, before any client is
 * called.
 */
#include "platform/vendor_sdks.h"

#include "base/log.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// Set when the build is configured.
constexpr std::string_view BuglyAppIDForAndroid = TORVANE_BUGLY_ANDROID;
constexpr std::string_view BuglyAppIDForiOS = TORVANE_BUGLY_IOS;

}  // namespace

void BuglyManager::InitBuglySDK() {
    using Level = VendorSdks::CrashReporter::Level;
    if (Slot<VendorSdks>().is64BitProcess)
        return Log::Warning("Bugly disabled: no arm64-v8a native plugin is available.");
    const auto& reporter = Slot<VendorSdks>().crashReporter;
    reporter.setDebugMode(false);
    // Any platform other than iPhone takes the Android id.
    reporter.initialize(Application::Platform() == RuntimePlatform::IPhone ? BuglyAppIDForiOS : BuglyAppIDForAndroid);
    reporter.setAutoReportLevel(Level::Exception);
    reporter.enableExceptionHandler();
    reporter.writeLog(Level::Info, "Init the bugly sdk");
}

void BuglyManager::SetUseId(std::string_view uid) {
    if (Application::IsMobilePlatform()) Slot<VendorSdks>().crashReporter.setUserId(uid);
}

void Util::InitJPush(int64_t uid) {
    if (Slot<VendorSdks>().is64BitProcess) {
        return torvane::Log::Warning("JPush disabled: no arm64-v8a jcore native plugin is available.");
    }
    if (!Application::IsMobilePlatform()) return;
    const auto& push = Slot<VendorSdks>().push;
    // The name of the scene object that is to receive opened notifications.
    push.initialize("GameManager");
    push.setDebugMode(false);
    // The alias is the decimal user id, so 42 becomes "42".
    push.setAlias(1, std::to_string(uid));
}

}  // namespace torvane

// Crash reports and push notifications. Their SDKs come for 32-bit processes only. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace torvane {

// The SDKs' clients, as `Slot<VendorSdks>()`. A phone build that links them fills these in; as they come they do
// nothing.
struct VendorSdks {
    bool is64BitProcess = sizeof(void*) == 8;

    struct CrashReporter {
        enum class Level { Info, Exception };

        std::function<void(bool)> setDebugMode = [](bool) {};
        std::function<void(std::string_view appId)> initialize = [](std::string_view) {};
        std::function<void(Level)> setAutoReportLevel = [](Level) {};
        std::function<void()> enableExceptionHandler = [] {};
        std::function<void(Level, std::string_view line)> writeLog = [](Level, std::string_view) {};
        std::function<void(std::string_view)> setUserId = [](std::string_view) {};
    } crashReporter;

    struct Push {
        // An opened notification is the message "OnOpenNotification" to the object of that name.
        std::function<void(std::string_view receiver)> initialize = [](std::string_view) {};
        std::function<void(bool)> setDebugMode = [](bool) {};
        std::function<void(int sequence, std::string_view alias)> setAlias = [](int, std::string_view) {};
    } push;
};

namespace BuglyManager {

void InitBuglySDK();
void SetUseId(std::string_view uid);

}  // namespace BuglyManager

namespace Util {

void InitJPush(int64_t uid);

}  // namespace Util
}  // namespace torvane

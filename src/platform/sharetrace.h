// Install attribution: who referred this install, or the link that reopened the app. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/native/messages.h"
#include "engine/native/value.h"
#include "engine/scene/component.h"

namespace torvane {

// The host's side of the ShareTrace SDK. It asks the SDK's Java wrapper, which answers with the messages
// "OnInstallTrace" and "OnWakeupTrace", each a JSON record.
class SharetraceClient final : public Component, public NativeMessageReceiver {
public:
    struct Result {
        int64_t code = 0;
        std::string paramsData;
    };
    using Callback = std::function<void(const Result&)>;

    void DisableClipboard();
    void RegisterWakeupTrace(Callback callback) { onWakeup = std::move(callback); }
    void GetInstallTrace(int timeoutSeconds, Callback callback);

    bool Receive(std::string_view member, const std::string& text) override;

private:
    Callback onInstall, onWakeup;
};

// Hands each referral that the SDK reports to the scripts' `ReferralBindingManager.Capture`. Its failures are logged.
class PelvoSharetraceBridge final : public Component {
public:
    static constexpr std::string_view ObjectName = "Sharetrace";
    static constexpr int InstallTraceTimeoutSeconds = 10;

    // Only with the user's consent. It tries once in a run.
    static void StartAttribution();
    // Passes the launch intent to the SDK, unless it has seen it or has not been started.
    static void HandleWakeup();

private:
    void StartSdk();
    void DispatchWakeup();

    bool started = false;
    JavaObject wrapper;
    std::optional<std::string> lastWakeupIntent;
};

}  // namespace torvane

#pragma once

#include <optional>
#include <string>

#include "base/text.h"
#include "config/secure_login_store.h"
#include "core/bindings.h"
#include "core/core_hooks.h"
#include "engine/scene/scene_object.h"
#include "platform/android_manager.h"
#include "platform/bindings.h"
#include "platform/ios_manager.h"
#include "support/host/host_test.h"
#include "support/phone/recording_phone.h"

namespace torvane {

// A Lua host with the two bridges, as the globals `android` and `ios`, and no native layer yet. Its scripts write down
// every call that the host makes of them; `spy(name)` is a function that does the same.
class ScriptsWithBridges : public HostTest {
protected:
    explicit ScriptsWithBridges(RuntimePlatform platform) : HostTest({BindCore, BindPlatform}, platform) {
        AddBridges();
    }

    void RestartOn(RuntimePlatform platform) {
        RestartHost(platform);
        AddBridges();
    }

    // The calls since the last time, as in "Module.Function(a,b) other()".
    std::string Heard() { return Eval<std::string>("takeHeard()"); }

private:
    void AddBridges() {
        Slot<CoreHooks>().readSecureLogin = SecureLoginStore::Read;
        Slot<CoreHooks>().writeSecureLogin = SecureLoginStore::Write;
        SceneObject::Create("android").AddComponent<AndroidManager>();
        SceneObject::Create("IOSManager").AddComponent<IOSManager>();
        Step();
        Lua(R"lua(
            android, ios, locator = Host.AndroidManager.GetInstance(), Host.IOSManager, Host.LocationManage.GetInstance()
            local heard = {}
            function takeHeard() local all = table.concat(heard, " "); heard = {}; return all end
            function spy(name)
                return function(...)
                    local arguments = table.pack(...)
                    for i = 1, arguments.n do arguments[i] = tostring(arguments[i]) end
                    heard[#heard + 1] = name .. "(" .. table.concat(arguments, ",") .. ")"
                    if failing then error("script failure") end
                end
            end
            for module in ([[LoginManager AppPayManager SystemTipsManager ChatManager ChatPhoto ChatPart ChatPartPaizhuo
                             GroupChat QRCodeScanerController QuickMoneyPopupPanel ReferralBindingManager]]):gmatch("%w+") do
                _G[module] = setmetatable({}, {__index = function(_, name) return spy(module .. "." .. name) end})
            end
        )lua");
    }
};

// The same on a recording phone, which is an Android one at first.
class BridgeTest : public ScriptsWithBridges {
protected:
    BridgeTest() : ScriptsWithBridges(RuntimePlatform::Android) {}

    void RestartOn(RuntimePlatform platform) {
        ScriptsWithBridges::RestartOn(platform);
        phone.emplace();
    }

    // The native calls since the last time, joined by spaces, after running `code`.
    std::string Calls(std::string_view code = "") {
        Lua(code);
        return Join(phone->TakeCalls(), " ");
    }

    // What the scripts hear of a native message.
    std::string Deliver(std::string object, std::string member, std::string text = "") {
        phone->Send(std::move(object), std::move(member), std::move(text));
        Step();
        return Heard();
    }

    std::optional<RecordingPhone> phone{std::in_place};
};

}  // namespace torvane

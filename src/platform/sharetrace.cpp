/*
 * Starts the ShareTrace SDK through its Java wrapper and carries usable answers to the scripts.
 * StartAttribution finds or makes one scene object that holds both components; StartSdk registers
 * the callbacks, starts the SDK and passes on the current intent. Answers come back through
 * Receive, which turns the JSON into a Result and calls the stored callback, and CaptureAs decides
 * whether it goes on to Lua. The bridge is kept in a slot, so HandleWakeup can reach it and does
 * nothing before a start.
 */
#include "platform/sharetrace.h"

#include <utility>

#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "engine/native/java.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "lua/lua_manager.h"
#include "platform/android_layer.h"

namespace torvane {
namespace {

struct Bridge {
    Ref<PelvoSharetraceBridge> instance;
};

SharetraceClient::Result ReadResult(std::string_view text) {
    const Json record = IsBlank(text) ? Json() : ParseJson(text);
    return {IntegerMember(record, "code"), TextMember(record, "paramsData")};
}

// An answer goes on only with code 200 and non-empty parameters: {200, "a=1"} calls Capture with
// "a=1" and the source. Without a LuaManager the referral is dropped, not queued.
SharetraceClient::Callback CaptureAs(std::string source) {
    return [source = std::move(source)](const SharetraceClient::Result& result) {
        if (result.code != 200 || result.paramsData.empty()) return;
        if (!LuaManager::Instance()) return Log::Warning("[ShareTrace] LuaManager is not ready.");
        try {
            Util::CallMethodNoReturn("ReferralBindingManager", "Capture", result.paramsData, source);
        } catch (const std::exception& error) {
            Log::Error(std::string("[ShareTrace] Referral capture failed: ") + error.what());
        }
    };
}

}  // namespace

void SharetraceClient::DisableClipboard() { Java::Class(AndroidLayer::SharetraceWrapper).Call("disableClipboard"); }

void SharetraceClient::GetInstallTrace(int timeoutSeconds, Callback callback) {
    // Stored before the Java call, so that an answer finds it however soon it comes.
    onInstall = std::move(callback);
    Java::Class(AndroidLayer::SharetraceWrapper).Call("getInstallTrace", timeoutSeconds);
}

// Either known message counts as received even when no callback is set for it; its text is then
// not parsed.
bool SharetraceClient::Receive(std::string_view member, const std::string& text) {
    if (member != "OnInstallTrace" && member != "OnWakeupTrace") return false;
    if (const Callback& callback = member == "OnInstallTrace" ? onInstall : onWakeup) callback(ReadResult(text));
    return true;
}

void PelvoSharetraceBridge::StartAttribution() {
    auto& instance = Slot<Bridge>().instance;
    if (!instance) {
        SceneObject* found = SceneObject::Find(ObjectName);
        instance =
            (found ? *found : SceneObject::Create(std::string(ObjectName))).GetOrAddComponent<PelvoSharetraceBridge>();
    }
    instance->StartSdk();
}

void PelvoSharetraceBridge::HandleWakeup() {
    if (const auto& instance = Slot<Bridge>().instance) instance->DispatchWakeup();
}

void PelvoSharetraceBridge::StartSdk() {
    if (std::exchange(started, true)) return;
    auto& sharetrace = GetSceneObject().GetOrAddComponent<SharetraceClient>();
    // Before the start, which may fail and leave later intents still being passed on.
    sharetrace.RegisterWakeupTrace(CaptureAs("sharetrace-wakeup"));
    try {
        sharetrace.DisableClipboard();
        // Set before startInit: if that throws, DispatchWakeup still has a wrapper for later
        // intents. If DisableClipboard throws, it stays empty and they are ignored.
        wrapper = Java::Class(AndroidLayer::SharetraceWrapper);
        wrapper.Call("startInit", Java::CurrentActivity());
        sharetrace.GetInstallTrace(InstallTraceTimeoutSeconds, CaptureAs("sharetrace-install"));
        DispatchWakeup();
    } catch (const std::exception& error) {
        Log::Error(std::string("[ShareTrace] Android initialization failed: ") + error.what());
    }
}

void PelvoSharetraceBridge::DispatchWakeup() {
    if (!wrapper) return;
    try {
        const auto intent = Java::CurrentActivity().Call<JavaObject>("getIntent");
        if (!intent) return;
        const auto uri = intent.Call<std::string>("toUri", 0);
        // The URI is recorded before the call, so intents A, A, B make two calls, and a failed
        // call is not repeated for the same URI.
        if (std::exchange(lastWakeupIntent, uri) != uri) wrapper.Call("getWakeup", intent);
    } catch (const std::exception& error) {
        Log::Warning(std::string("[ShareTrace] Android wakeup dispatch failed: ") + error.what());
    }
}

}  // namespace torvane

/*
 * Runs one location request at a time on an Android phone and hands its outcome to a script
 * function as one text. A request goes from the permission check through the SDK's listener to
 * Finish, and a failure on the way reaches the same end through Fallback. Permission answers and
 * position reports carry the number of their request and are queued onto the main thread, where
 * those with an outdated number are dropped. EndLocation clears what a request holds, and both
 * StartLocation and Finish go through it.
 */
#include "platform/location_manage.h"

#include <fmt/format.h>

#include <utility>

#include "base/log.h"
#include "binding/marshal.h"
#include "core/loom.h"
#include "engine/canvas/text.h"
#include "engine/native/java.h"
#include "engine/native/permissions.h"
#include "engine/scene/engine.h"
#include "platform/android_manager.h"
#include "ui/util_fonts.h"

namespace torvane {
namespace {

constexpr const char* Fine = "android.permission.ACCESS_FINE_LOCATION";
constexpr const char* Coarse = "android.permission.ACCESS_COARSE_LOCATION";

bool MayLocate() { return Permissions::IsGranted(Fine) || Permissions::IsGranted(Coarse); }

}  // namespace

LocationManage& LocationManage::GetInstance() { return Slot<LocationManage>(); }

void LocationManage::StartLocation(LuaFunctionHandle handler) {
    // Must come before the new handler is stored, since it clears the handler and marks the
    // request as completed.
    EndLocation();
    getLatLngHandler = std::move(handler);
    locationCompleted = false;
    Loom::Initialize();
    try {
        MayLocate() ? StartNative() : AskPermission();
    } catch (const std::exception& error) {
        // The handler then hears "0,0" before StartLocation has returned.
        Fallback(error.what());
    }
}

void LocationManage::EndLocation() {
    locationCompleted = true;
    getLatLngHandler = nullptr;
    // Late answers still carry the old number. The first request runs as 1, its end makes the
    // number 2 and the next start 3, so a report for 1 is ignored even while 3 is running.
    ++locationRequestId;
    pendingLocationPermissions.clear();
    amap = {};
    // The member is emptied before the Java calls, so one that throws leaves no old client behind
    // for the next request.
    if (const JavaObject client = std::exchange(mLocationClient, {})) {
        try {
            client.Call("stopLocation");
            client.Call("onDestroy");
        } catch (const std::exception& error) {
            Log::Warning(std::string("停止定位失败: ") + error.what());
        }
    }
    Log::Info("EndLocation");
}

void LocationManage::UpdateLocation(Ref<SceneObject> label) {
    // Objects destroyed since the last registration are dropped here, which keeps the list from
    // growing with dead entries.
    std::erase_if(allLocation_Text, [](const auto& registered) { return !registered; });
    allLocation_Text.push_back(label);
}

void LocationManage::AskPermission() {
    pendingLocationPermissions = {Fine, Coarse};
    Permissions::Request({Fine, Coarse}, [request = locationRequestId](const std::string& permission, bool granted) {
        Loom::QueueOnMainThread([=] { GetInstance().OnPermission(request, permission, granted); });
    });
}

void LocationManage::OnPermission(uint32_t request, const std::string& permission, bool granted) {
    // An answer counts once: a repeated one finds nothing left to erase.
    if (!IsRunning(request) || pendingLocationPermissions.erase(permission) == 0) return;
    try {
        // Either permission is enough. Clearing the set keeps the second grant from starting
        // another client: if the coarse one is answered first, the fine one's answer finds an
        // empty set and returns.
        if (granted || MayLocate()) {
            pendingLocationPermissions.clear();
            StartNative();
        } else if (pendingLocationPermissions.empty()) {
            // One refusal decides nothing while the other answer is still due.
            Fallback("定位权限未授权");
        }
    } catch (const std::exception& error) {
        Fallback(error.what());
    }
}

void LocationManage::StartNative() {
    AndroidManager::showGPSContacts();
    mLocationClient = Java::New("com.amap.api.location.AMapLocationClient", Java::CurrentActivity());
    mLocationClient.Call("setLocationOption", Java::New("com.amap.api.location.AMapLocationClientOption"));
    const auto listen = [request = locationRequestId](std::string_view method, NativeArguments arguments) {
        if (method == "onLocationChanged") {
            // The Java object is read here, on the calling thread, and only plain values cross to
            // the main thread.
            const Report report = Read(arguments.front().As<JavaObject>());
            Loom::QueueOnMainThread([=] { GetInstance().OnReport(request, report); });
        }
        return NativeValue();
    };
    amap = Java::Proxy("com.amap.api.location.AMapLocationListener", listen);
    // The listener is set before the start, so that no report can come too early for it.
    mLocationClient.Call("setLocationListener", amap);
    mLocationClient.Call("startLocation");
}

LocationManage::Report LocationManage::Read(const JavaObject& location) {
    if (!location) return {"定位结果为空"};
    const auto text = [&](std::string_view getter) {
        return location.Call<std::optional<std::string>>(getter).value_or("");
    };
    try {
        // Zero means success; any other code becomes a failure with the SDK's own text.
        if (const int code = location.Call<int>("getErrorCode")) {
            return {fmt::format("高德定位失败 {}: {}", code, text("getErrorInfo"))};
        }
        return {.place = {text("getCountry"), text("getProvince"), text("getCity"), text("getDistrict")},
                .latitude = location.Call<double>("getLatitude"),
                .longitude = location.Call<double>("getLongitude")};
    } catch (const std::exception& error) {
        // An exception becomes a failed report, so the main thread still hears of it and ends the
        // request.
        return {std::string("定位结果处理失败: ") + error.what()};
    }
}

void LocationManage::OnReport(uint32_t request, const Report& report) {
    if (!IsRunning(request)) return;
    // A failure resets the coordinates but keeps the last place and leaves the labels alone.
    if (report.failure) return Fallback(*report.failure);
    place = report.place;
    // Stored longitude first, sent latitude first: latitude 39.9 and longitude 116.4 are kept as
    // {"116.4", "39.9"}, and the text begins "39.9,116.4".
    latitude_longitude = {fmt::to_string(report.longitude), fmt::to_string(report.latitude)};
    FillLabels();
    Finish(fmt::format("{},{},{},{},{}", GetWD(), GetJD(), place.Province, place.City, place.District));
}

void LocationManage::FillLabels() const {
    try {
        for (const Ref<SceneObject>& object : allLocation_Text) {
            Text* label = object ? object->GetComponent<Text>() : nullptr;
            if (!label) continue;
            const std::string name = object->Name() == "city" ? place.City : place.Province + "  " + place.City;
            Util::ApplyRuntimeChineseFont(label);
            label->SetText(name);
        }
    } catch (const std::exception& error) {
        Log::Warning(std::string("定位文本更新失败: ") + error.what());
    }
}

void LocationManage::Fallback(const std::string& reason) {
    if (locationCompleted) return;
    latitude_longitude = {"0", "0"};
    Log::Warning(reason);
    Finish("0,0");
}

void LocationManage::Finish(const std::string& value) {
    // The handler is copied because EndLocation clears it. Ending first also lets the handler
    // start a new request, which would otherwise be ended right after the call.
    const LuaFunctionHandle handler = getLatLngHandler;
    EndLocation();
    try {
        handler(value);
    } catch (const std::exception& error) {
        Log::Warning(std::string("定位回调失败: ") + error.what());
    }
}

}  // namespace torvane

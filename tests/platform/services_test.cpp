// Location, attribution, and the crash and push SDKs.
#include <thread>

#include "engine/canvas/text.h"
#include "platform/bridge_test.h"
#include "platform/sharetrace.h"
#include "platform/vendor_sdks.h"

namespace torvane {
namespace {

constexpr const char* Fine = "android.permission.ACCESS_FINE_LOCATION";
constexpr const char* Coarse = "android.permission.ACCESS_COARSE_LOCATION";

class LocationTest : public BridgeTest {
protected:
    LocationTest() {
        phone->Give("Activity.checkSelfPermission", 0);
        phone->Give("Fix.getErrorCode", 0);
        phone->Give("Fix.getProvince", "湖北省");
        phone->Give("Fix.getCity", "武汉市");
        phone->Give("Fix.getLatitude", 30.5);
        phone->Give("Fix.getLongitude", 114.25);
    }

    JavaObject Listener() { return phone->Argument("AMapLocationClient.setLocationListener", 0).As<JavaObject>(); }
    JavaObject Asker() { return phone->Argument("Activity.askPermissions", 1).As<JavaObject>(); }

    // What the scripts hear when Java calls the proxy on a thread of its own.
    std::string FromJava(const JavaObject& proxy, const char* method, NativeValue argument) {
        std::thread([&] { proxy.Call(method, argument); }).join();
        Step();
        return Heard();
    }
    std::string Report(const JavaObject& listener) {
        return FromJava(listener, "onLocationChanged", phone->Object("Fix"));
    }
};

TEST_F(LocationTest, FirstFixAnswersOnceAndFillsTheLabels) {
    EXPECT_EQ(Show("locator:GetJD(), locator:GetWD(), locator:GetCity(), #locator:GetIndex()"), "0, 0, , 0");
    auto& city = SceneObject::Create("city").AddComponent<Text>();
    auto& place = SceneObject::Create("place").AddComponent<Text>();
    auto& gone = SceneObject::Create("gone");
    for (auto* object : {&SceneObject::Create("no label"), &city.GetSceneObject(), &place.GetSceneObject(), &gone}) {
        Lua("locator:UpdateLocation(...)", {{object}});
    }
    Destroy(&gone);
    Step();

    EXPECT_THAT(Calls("locator:StartLocation(spy 'at')"),
                testing::EndsWith("Activity.showGPSContacts() AMapLocationClient.<init>(<Activity>) "
                                  "AMapLocationClientOption.<init>() "
                                  "AMapLocationClient.setLocationOption(<AMapLocationClientOption>) "
                                  "AMapLocationClient.setLocationListener(<AMapLocationListener>) "
                                  "AMapLocationClient.startLocation()"));
    EXPECT_EQ(Report(Listener()), "at(30.5,114.25,湖北省,武汉市,)");
    EXPECT_THAT(Calls(), testing::EndsWith("AMapLocationClient.stopLocation() AMapLocationClient.onDestroy()"));
    EXPECT_EQ(Report(Listener()), "");
    EXPECT_EQ(Show("locator:GetJD(), locator:GetWD(), locator:GetProvince(), locator:GetIndex()[1]"),
              "114.25, 30.5, 湖北省, 114.25");
    EXPECT_EQ(city.GetText(), "武汉市");
    EXPECT_EQ(place.GetText(), "湖北省  武汉市");
}

TEST_F(LocationTest, AnswersOfAnEarlierRequestAreIgnored) {
    Lua("locator:StartLocation(spy 'first')");
    const JavaObject stale = Listener();
    Lua("locator:StartLocation(spy 'second')");
    EXPECT_EQ(FromJava(stale, "onLocationChanged", nullptr), "");
    EXPECT_THAT(Report(Listener()), testing::StartsWith("second(30.5"));

    phone->Give("Activity.checkSelfPermission", -1);
    Calls("locator:StartLocation(spy 'ended'); locator:EndLocation()");
    EXPECT_EQ(FromJava(Asker(), "onGranted", Fine), "");
    EXPECT_EQ(Calls(), "");
}

TEST_F(LocationTest, EitherPermissionWillDoAndOnlyTwoDenialsEndTheRequest) {
    phone->Give("Activity.checkSelfPermission", -1);
    Lua("locator:StartLocation(spy 'denied')");
    EXPECT_EQ(FromJava(Asker(), "onDenied", Fine), "");
    EXPECT_EQ(FromJava(Asker(), "onDenied", Fine), "");
    EXPECT_EQ(FromJava(Asker(), "onDenied", Coarse), "denied(0,0)");
    EXPECT_TRUE(log.Has("定位权限未授权"));

    Lua("locator:StartLocation(spy 'coarse')");
    FromJava(Asker(), "onDenied", Fine);
    FromJava(Asker(), "onGranted", Coarse);
    EXPECT_THAT(Report(Listener()), testing::StartsWith("coarse(30.5"));
}

TEST_F(LocationTest, EveryFailureEndsInTheFallback) {
    const auto start = [&] { Lua("locator:StartLocation(spy 'at')"); };
    start();
    Report(Listener());
    start();
    EXPECT_EQ(FromJava(Listener(), "onLocationChanged", nullptr), "at(0,0)");
    EXPECT_EQ(Show("locator:GetJD(), locator:GetWD(), locator:GetCity()"), "0, 0, 武汉市");
    start();
    phone->Fail("Fix.getLatitude");
    EXPECT_EQ(Report(Listener()), "at(0,0)");
    start();
    phone->Give("Fix.getErrorCode", 12);
    phone->Give("Fix.getErrorInfo", "缺少权限");
    phone->Fail("AMapLocationClient.stopLocation");
    Lua("failing = true");
    EXPECT_EQ(Report(Listener()), "at(0,0)");

    RestartOn(RuntimePlatform::Desktop);
    start();
    EXPECT_EQ(Heard(), "at(0,0)");
    for (const char* reason : {"定位结果为空", "定位结果处理失败: planned", "高德定位失败 12: 缺少权限",
                               "停止定位失败: planned", "定位回调失败: ", "no Java layer"}) {
        EXPECT_TRUE(log.Has(reason)) << reason;
    }
}

TEST_F(LocationTest, FixesThatKeepComingThroughTheStopDoNoHarm) {
    Lua("locator:StartLocation(spy 'at')");
    const std::jthread sdk([listener = Listener(), fix = phone->Object("Fix")](std::stop_token stop) {
        while (!stop.stop_requested()) {
            listener.Call("onLocationChanged", fix);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    EXPECT_TRUE(StepUntil([&] { return !Heard().empty(); }));
    RestartOn(RuntimePlatform::Android);
    Step(10);
    EXPECT_EQ(Heard(), "");
}

class AttributionTest : public BridgeTest {
protected:
    AttributionTest() {
        phone->GiveObject("Activity.getIntent", "Intent");
        phone->Give("Intent.toUri", "first");
    }
};

TEST_F(AttributionTest, SdkStartsOnceAndSeesEachIntentOnce) {
    PelvoSharetraceBridge::HandleWakeup();
    EXPECT_EQ(SceneObject::Find("Sharetrace"), nullptr);
    PelvoSharetraceBridge::StartAttribution();
    PelvoSharetraceBridge::StartAttribution();
    const std::string look = "Activity.getIntent() Intent.toUri(0)", pass = " SharetraceWrapper.getWakeup(<Intent>)";
    EXPECT_EQ(Calls(),
              "SharetraceWrapper.disableClipboard() SharetraceWrapper.startInit(<Activity>) "
              "SharetraceWrapper.getInstallTrace(10) " +
                  look + pass);
    PelvoSharetraceBridge::HandleWakeup();
    EXPECT_EQ(Calls(), look);
    phone->Give("Intent.toUri", "second");
    PelvoSharetraceBridge::HandleWakeup();
    EXPECT_EQ(Calls(), look + pass);

    RestartOn(RuntimePlatform::Desktop);
    PelvoSharetraceBridge::StartAttribution();
    PelvoSharetraceBridge::HandleWakeup();
    EXPECT_EQ(log.TakeErrors("[ShareTrace] Android initialization failed: "), 1);
    EXPECT_FALSE(log.Has("wakeup dispatch failed"));
}

TEST_F(AttributionTest, OnlyARealReferralReachesTheScripts) {
    PelvoSharetraceBridge::StartAttribution();
    const char* referral = R"({"code": 200, "msg": "", "paramsData": "uid=7"})";
    EXPECT_EQ(Deliver("Sharetrace", "OnInstallTrace", referral),
              "ReferralBindingManager.Capture(uid=7,sharetrace-install)");
    EXPECT_EQ(Deliver("Sharetrace", "OnWakeupTrace", referral),
              "ReferralBindingManager.Capture(uid=7,sharetrace-wakeup)");
    for (const char* record :
         {"", "null", R"({"code": 200, "paramsData": ""})", R"({"code": 201, "paramsData": "a"})", "{"}) {
        EXPECT_EQ(Deliver("Sharetrace", "OnWakeupTrace", record), "");
    }
    EXPECT_EQ(log.TakeErrors("FormatException"), 1);

    Lua("failing = true");
    Deliver("Sharetrace", "OnWakeupTrace", referral);
    EXPECT_EQ(log.TakeErrors("[ShareTrace] Referral capture failed: "), 1);
}

TEST_F(BridgeTest, CrashAndPushSdksStartOnlyInA32BitProcess) {
    std::string calls;
    auto& sdks = Slot<VendorSdks>();
    sdks.crashReporter.enableExceptionHandler = [&] { calls += "handler "; };
    sdks.crashReporter.setUserId = [&](std::string_view uid) { calls += "user=" + std::string(uid) + " "; };
    sdks.push.initialize = [&](std::string_view receiver) { calls += std::string(receiver) + " "; };
    sdks.push.setAlias = [&](int, std::string_view alias) { calls += "alias=" + std::string(alias); };
    const char* script = "Host.BuglyManager.InitBuglySDK(); Host.BuglyManager.SetUseId('u'); Host.Util.InitJPush(42)";

    Lua(script);
    EXPECT_EQ(std::exchange(calls, ""), "user=u ");
    EXPECT_EQ(log.Count("disabled: no arm64-v8a"), 2);
    sdks.is64BitProcess = false;
    Lua(script);
    EXPECT_EQ(calls, "handler user=u GameManager alias=42");
}

}  // namespace
}  // namespace torvane

// The members of `AndroidManager` that only pass a script's call on to Java. A nil text is passed as null.
#include "base/log.h"
#include "binding/surface.h"
#include "engine/native/java.h"
#include "platform/android_layer.h"
#include "platform/android_manager.h"
#include "platform/bindings.h"

namespace torvane {
namespace {

using Self = AndroidManager&;
using Text = std::optional<std::string>;

enum Target { Plugin, Activity };
enum Rule {
    Always,       // also where there is no Java layer, which then is an error
    AndroidOnly,  // elsewhere it does nothing
    DropErrors,   // a failure leaves no trace, since its text might hold a payment's details
};

struct JavaCall {
    Target target;
    const char* method;
    Rule rule = Always;
    const char* info = nullptr;  // the line to log first

    template <class... Args>
    NativeValue operator()(const Args&... arguments) const {
        return Make(std::vector<NativeValue>{NativeValue(arguments)...});
    }

    NativeValue Make(NativeArguments arguments) const {
        if (rule == AndroidOnly && !AndroidLayer::IsPresent()) return {};
        if (info) Log::Info(info);
        try {
            const JavaObject receiver =
                target == Plugin ? Java::Class(AndroidLayer::PloxaCall) : Java::CurrentActivity();
            return receiver.Invoke(method, arguments);
        } catch (const std::exception&) {
            if (rule != DropErrors) throw;
            return {};
        }
    }
};

template <class... Args>
auto Passes(JavaCall call) {
    return [call](Self, Args... arguments) { call(arguments...); };
}

// One Java method serves two apps, and a leading flag says which.
enum App : bool { DingTalk = false, Alipay = true };
template <class... Args>
auto SharesWith(App app, JavaCall call) {
    return [app, call](Self, Args... arguments) { call(app == Alipay, arguments...); };
}

// Java takes the icon last of the texts.
auto ShowsWeb(const char* method) {
    return [method](Self, Text iconPath, Text url, Text title, Text description, bool flag) {
        JavaCall{Activity, method, AndroidOnly}(url, title, description, iconPath, flag);
    };
}

void ShareTextToDingDing(Self, bool isdd, Text text) { JavaCall{Plugin, "sendTextMessage"}(!isdd, text); }

void xlShareWeb(Self, Text filepath, Text webUrl, Text title, Text description, bool isUseSysPic) {
    Log::Info("start xlShareWeb " + filepath.value_or(""));
    JavaCall{Plugin, "xlShareWeb"}(filepath, webUrl, title, description, isUseSysPic);
}

}  // namespace

void BindAndroidCalls(ScriptSurface& surface) {
    auto android = surface.Host().Class<AndroidManager, Component>("AndroidManager");

    android.Method("WeChatLogin", Passes({Plugin, "WXLogin"}))
        .Method("DingDingLogin", Passes({Plugin, "DdLogin"}))
        .Method("XianTalkLogin", Passes({Plugin, "XlLogin"}));

    // A link is a picture's path, the address, a title and a description.
    const auto link = Passes<Text, Text, Text, Text>;
    const JavaCall linkToApp{Plugin, "DdHShareWeb", Always, "start DdHShareWeb"};
    android.Method("ShareText", Passes<Text>({Plugin, "ShareText", Always, "start ShareText"}), {"text"})
        .Method("ShareWeb", link({Plugin, "ShareWeb", Always, "start ShareWeb"}),
                {"filePath", "url", "title", "description"})
        .Method("ShowCircleOfFirend", Passes<Text>({Plugin, "SharePicToWXSceneTimeline", AndroidOnly}), {"imagePath"})
        .Method("ShowCircleOfFirendUrl", link({Plugin, "ShareWebTimeline", AndroidOnly}),
                {"filePath", "url", "title", "description"})
        .Method("SharePicDoDD", SharesWith<Text>(DingTalk, {Plugin, "ddSharePic", Always, "start SharePicDoDD"}),
                {"filePath"})
        .Method("SharePicDoALi", SharesWith<Text>(Alipay, {Plugin, "ddSharePic", Always, "start SharePicDoALi"}),
                {"filePath"})
        .Method("ShareWebToDingDing", SharesWith<Text, Text, Text, Text>(DingTalk, linkToApp),
                {"filePath", "url", "title", "description"})
        .Method("ShareWebToZHB", SharesWith<Text, Text, Text, Text>(Alipay, linkToApp),
                {"filePath", "url", "title", "description"})
        .Method("ShareTextToDingDing", ShareTextToDingDing, {"isDingTalk", "text"})
        .Method("XLShareText", Passes<Text>({Plugin, "xlShareText", Always, "start XLShareText "}), {"text"})
        .Method("XLSharePic", Passes<Text>({Plugin, "xlSharePic", Always, "start XLSharePic "}), {"filePath"})
        .Method("xlShareWeb", xlShareWeb, {"filePath", "url", "title", "description", "useSystemPicture"})
        .Method("ShareWebByAndroid", [](Self, Text, Text, Text) {}, {"url", "title", "description"})
        .Method("ShowWeb", ShowsWeb("setX5View"), {"iconPath", "url", "title", "description", "flag"})
        .Method("ShowfqWeb", ShowsWeb("setfqX5View"), {"iconPath", "url", "title", "description", "flag"});

    // An order is appid, partnerid, prepayid, packageX, noncestr, timestamp and sign.
    const auto order = Passes<Text, Text, Text, Text, Text, Text, Text>;
    android
        .Method("AppWxfq", order({Plugin, "AppWxfq", DropErrors, "start AppWxfq"}),
                {"appId", "partnerId", "prepayId", "package", "nonce", "timestamp", "sign"})
        .Method("Alifq", Passes<Text>({Activity, "AppAlifq", DropErrors, "start Alifq"}), {"order"})
        .Method("Wxfq", Passes<Text>({Activity, "WxfqPath", AndroidOnly}), {"qrcodePath"})
        .Method("ZFBfqByPhoto", Passes<Text>({Activity, "zffqForImage", AndroidOnly}), {"qrcodePath"})
        .Method("ZFBfq", Passes<Text>({Activity, "zffq", AndroidOnly}), {"key"});

    android.Method("SelectSystemPhoto", Passes({Activity, "SelectSystemPhoto", AndroidOnly}))
        .Method("AndroidShowBigPic", Passes<Text, Text, int, bool>({Activity, "photoShow", AndroidOnly}),
                {"url", "largeUrl", "size", "showDialog"})
        .Method("ScreenShotListenBegin", Passes({Activity, "screenShot", AndroidOnly}))
        .Method("ScreenShotListenEnd", Passes({Activity, "unScreenShot", AndroidOnly}))
        .Method("Qcode", Passes({Activity, "Qcode", Always,
                                 "============android ===============Qcode ========================="}))
        .Method("ReqCameraPermission", Passes({Activity, "getCameraPermission", Always,
                                               "==============ReqCameraPermission======================="}));

    android.Method("SendSMS", Passes<Text, Text>({Activity, "sendSMS", AndroidOnly}), {"phone", "text"})
        .Method("StudyVedio", Passes<Text>({Activity, "playMovie", Always, "打开教学视频"}), {"url"})
        .Method("StartUpdata", Passes<Text>({Activity, "instertApp", AndroidOnly}), {"apkPath"})
        .Method("StringCopy", Passes<Text>({Activity, "stringCopy"}), {"text"});

    android.Method("BaiduYuyinStart", Passes<Text>({Activity, "baiduYuyinStart"}), {"pcmPath"})
        .Method("BaiduYuyinStop", Passes({Activity, "baiduYuyinStop"}))
        .Method("BaiduYuyinCancel", Passes({Activity, "baiduYuyinCancel"}))
        .Method("AudioDialogPermission", Passes({Activity, "audioDialogPermission"}))
        .Method("audioPermission", [](Self) { return JavaCall{Activity, "audioPermission"}().As<Text>(); });
}

}  // namespace torvane

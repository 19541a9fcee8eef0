// The messages that the Android layer sends to "android". Codes, tokens, user information and contacts are never
// logged.
#include <utility>

#include "base/log.h"
#include "binding/marshal.h"
#include "core/game_const.h"
#include "lua/lua_manager.h"
#include "platform/android_manager.h"
#include "platform/relay.h"
#include "ui/camera_manager.h"

namespace torvane {
namespace {

constexpr auto Payment = Relay::LogText | Relay::DropErrors;

constexpr Relay Relays[] = {
    {"WeChatUserAgree", "LoginManager", "OnWexinLogin", "用户同意授权登录:"},
    {"XlUserAgree", "LoginManager", "OnXLLogin", "闲聊登录回调成功"},
    {"WeChatUserDecline", "", "", "用户拒绝授权登录"},
    {"WeChatUserCancel", "", "", "用户取消申请授权"},
    {"XlUserDecline", "", "", "用户拒绝授权登录"},
    {"XlUserCancel", "", "", "用户取消申请授权"},
    {"UnInstallWeChat", "", "", "用户未安装wechat"},
    {"WeChatAcToken", "", "", "获取到token:"},
    {"WeChatUserInfo", "", "", "拉取到用户信息:"},
    {"NewWorkError", "", "", "网络错误"},

    {"WeChatfq", "AppPayManager", "WeChatfqResult", "=====WeChatPay Result:", Payment},
    {"AppAlifq", "AppPayManager", "AlifqResult", "=====AppAlifq Result:", Payment},

    {"PutPhoto", "ChatPhoto", "SetPhotoPicData"},
    {"ScreenShotPath", "QuickMoneyPopupPanel", "ScreenShotPathCallBack"},
    {"setQcode", "QRCodeScanerController", "SetContent",
     "===============content=======================:", Relay::LogText},

    {"BaiduYuyinData", "ChatManager", "BaiduYuyinData"},
    {"BaiduYuyinEnd", "ChatManager", "BaiduYuyinEnd"},
    {"BaiduYuyinExit", "ChatManager", "BaiduYuyinExit"},
    {"BaiduYuyinReset", "ChatManager", "BaiduYuyinReset"},
    {"PlayPcmOver", "ChatPartPaizhuo", "VoicePlayEndBack"},

    {"SetRoomId"},
};

// A picker that was left without a choice answers with nothing, or with "-1".
bool IsChoice(const std::string& path) { return !path.empty() && path != "-1"; }

}  // namespace

struct AndroidManager::Messages {
    using Self = AndroidManager&;
    using Text = const std::string&;

    static constexpr MessageTable<AndroidManager>::Handler Handlers[] = {
        {"GetImagePath", [](Self self, Text path) { self.GetImagePath(path); }},
        {"photoCrap", [](Self self, Text path) { self.photoCrap(path); }},
        {"GetSelectImages", [](Self self, Text pathList) { self.GetSelectImages(pathList); }},
        {"PhotoBook", [](Self self, Text item) { AnswerOnce(self.getBookHandler, item); }},
        {"ScanfQRCode", [](Self self, Text content) { self.scanfQRHandler(content); }},
        {"CameraPermission", [](Self, Text) { Util::CallMethodNoReturn("QRCodeScanerController", "Hide"); }},
        {"DownProgress", [](Self, Text progress) { ShowDownloadProgress(ReadMessageNumber(progress)); }},
        {"DDChatUserAgree",
         [](Self, Text code) {
             Log::Info("钉钉登录回调成功");
             if (!code.empty()) Util::CallMethodNoReturn("LoginManager", "OnDDLogin", code);
         }},
        {"ScreenAdaptation",
         [](Self, Text rect) {
             Log::Info("ScreenAdaptation exec==================:" + rect);
             GameConst::SetLiuHai(rect);
         }},
    };
    static constexpr MessageTable<AndroidManager> Table{Relays, Handlers};
};

bool AndroidManager::Receive(std::string_view member, const std::string& text) {
    return Messages::Table.Deliver(*this, member, text);
}

std::vector<std::string_view> AndroidManager::MessageNames() { return Messages::Table.Names(); }

void AndroidManager::GetImagePath(const std::string& path) {
    picturePath = path;
    const LuaFunctionHandle handler = std::exchange(getPicHandler, nullptr);
    try {
        if (IsChoice(path)) handler(path);
    } catch (const std::exception& error) {
        Log::Error("系统相册回调失败: " + torvane::Describe(error));
    }
    CameraManager::Instance().ScreenOrientationLandscapeLeft();
}

void AndroidManager::photoCrap(const std::string& path) {
    const LuaFunctionHandle handler = std::exchange(takePhotoPicHandler, nullptr);
    try {
        if (IsChoice(path)) HandOverPicture(handler, path);
    } catch (const std::exception& error) {
        Log::Error("聊天相册回调失败: " + torvane::Describe(error));
    }
}

void AndroidManager::GetSelectImages(const std::string& pathList) {
    Log::Info("=====================收到安卓的图片路径:" + pathList);
    getPhotosHandler(pathList);
}

}  // namespace torvane

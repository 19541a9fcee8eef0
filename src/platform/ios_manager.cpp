#include "platform/ios_manager.h"

#include <utility>

#include "base/digest.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "core/util_files.h"
#include "engine/native/ios.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"
#include "platform/device.h"
#include "platform/relay.h"
#include "ui/camera_manager.h"

namespace torvane {
namespace {

struct Requests {
    LuaFunctionHandle handler;  // of the camera or album picker
    bool imagePickerActive = false;
    LuaFunctionHandle getbookhandler;
    LuaFunctionHandle getLongAndLatHandler;
    LuaFunctionHandle getAdressHandlerl;
    LuaFunctionHandle scanfQRCodeHandler;
    LuaFunctionHandle albumSaveHandler;
    std::string albumSaveRequestId;  // empty while no save is in progress
    LuaCallbackLifetime::Registration albumCallbackRegistration;
    std::string llat = "0,0";
};

void OpenPicker(std::string_view function, bool flag, LuaFunctionHandle handler) {
    auto& requests = Slot<Requests>();
    if (std::exchange(requests.imagePickerActive, true)) return;
    requests.handler = std::move(handler);
    Ios::Call(function, {{flag}});
}

LuaFunctionHandle ClosePicker() {
    Slot<Requests>().imagePickerActive = false;
    return std::exchange(Slot<Requests>().handler, nullptr);
}

LuaFunctionHandle EndAlbumSave() {
    auto& requests = Slot<Requests>();
    requests.albumSaveRequestId.clear();
    requests.albumCallbackRegistration.Dispose();
    return std::exchange(requests.albumSaveHandler, nullptr);
}

// The messages. Codes, receipts, contacts, coordinates and addresses are never logged.

constexpr Relay Relays[] = {
    {"AuthorizeToWx", "LoginManager", "OnWexinLogin"},
    {"dingTalkAuthorizeCode", "LoginManager", "OnDDLogin"},
    {"xianliaoAuthorizeCode", "LoginManager", "OnXLLogin"},
    {"ApplePayResult", "LoginManager", "OnApplePay"},

    {"GetSysPath", "ChatPhoto", "SetPhotoPicData"},
    {"setQcode", "QRCodeScanerController", "SetContent"},
    {"ScreenShotPath", "QuickMoneyPopupPanel", "ScreenShotPathCallBack"},

    {"KeyboardTouch", "ChatPart", "KeyboardTouch"},
    {"KeyboardToHeight", "ChatPart", "KeyboardToHeight"},
    {"BaiduYuyinData", "ChatManager", "BaiduYuyinData"},
    {"BaiduYuyinEnd", "ChatManager", "BaiduYuyinEnd"},
    {"BaiduYuyinExit", "ChatManager", "BaiduYuyinExit"},
    {"BaiduYuyinReset", "ChatManager", "BaiduYuyinReset"},
    {"pcmover", "ChatPartPaizhuo", "VoicePlayEndBack"},

    {"SetRoomId", "", "", "ios 收到roomId:", Relay::LogText},
};

using Self = IOSManager&;
using Text = const std::string&;

void WeChatShareResult(Self, Text result) {
    if (!Contains(result, "|failure|")) return Log::Info("iOS WeChat share result: " + result);
    Log::Error("iOS WeChat share failed: " + result);
    ShowTip(Contains(result, "wechat_unavailable") ? "请确认已安装微信后重试" : "微信分享未完成，请重试");
}

void GetImagePath(Self, Text path) {
    HandOverPicture(ClosePicker(), path);
    CameraManager::Instance().ScreenOrientationLandscapeLeft();
}

void ImagePickerCancelled(Self, Text) {
    ClosePicker();
    CameraManager::Instance().ScreenOrientationLandscapeLeft();
}

void ImagePickerFailed(Self self, Text text) {
    ImagePickerCancelled(self, text);
    ShowTip("图片读取失败，请重新选择");
}

void PhotoBook(Self, Text item) {
    Log::Info("====================PhotoBook item：");
    AnswerOnce(Slot<Requests>().getbookhandler, item);
}

void AlbumImageSaveResult(Self, Text result) {
    const std::string& awaited = Slot<Requests>().albumSaveRequestId;
    const auto parts = Split(result, "|");
    if (awaited.empty() || parts.size() != 2 || parts[0] != awaited) return;
    try {
        EndAlbumSave()(parts[1] == "SAVED", parts[1]);
    } catch (const std::exception& error) {
        Log::Warning("Album save callback failed: " + KindOf(error));
    }
}

void LocateIOSGPS(Self, Text longAndLat) {
    Log::Info("iOS location: coordinates received");
    Slot<Requests>().llat = longAndLat;
    Slot<Requests>().getLongAndLatHandler(longAndLat);
}

void address(Self, Text adr) {
    Log::Info("iOS location: address received");
    Slot<Requests>().getAdressHandlerl(adr);
}

// A new package brings resources of its own, so the old one's loose files go once it has arrived.
void DeleteLooseResources(const std::string& folder) {
    // Off a phone the folder is no copy, but the content that its author is working on.
    if (!Application::IsMobilePlatform()) return;
    for (const std::string& name : Files::List(folder)) {
        if (name != ReferralFileName && !Contains(folder + name, "logo.mp4")) Files::Delete(folder + name);
    }
}

void DownProgress(Self, Text progress) {
    const float percent = ReadMessageNumber(progress);
    if (percent == 100) {
        const std::string folder = Util::DataPath();
        Log::Info("下载完成:" + progress);
        Log::Info("游戏资源目录：" + folder);
        DeleteLooseResources(folder);
    }
    ShowDownloadProgress(percent);
}

constexpr MessageTable<IOSManager>::Handler Handlers[] = {
    {"WeChatShareResult", WeChatShareResult},
    {"GetImagePath", GetImagePath},
    {"ImagePickerCancelled", ImagePickerCancelled},
    {"ImagePickerFailed", ImagePickerFailed},
    {"PhotoBook", PhotoBook},
    {"AlbumImageSaveResult", AlbumImageSaveResult},
    {"LocateIOSGPS", LocateIOSGPS},
    {"address", address},
    {"DownProgress", DownProgress},
    {"ScanfQRCode", [](Self, Text content) { Slot<Requests>().scanfQRCodeHandler(content); }},
    {"ScanImageFail", [](Self, Text) { Util::CallMethodNoReturn("LoginManager", "SaoImageFail", ""); }},
};

constexpr MessageTable<IOSManager> Messages{Relays, Handlers};

}  // namespace

bool IOSManager::Receive(std::string_view member, const std::string& text) {
    return Messages.Deliver(*this, member, text);
}

std::vector<std::string_view> IOSManager::MessageNames() { return Messages.Names(); }

void IOSManager::SharePic(const std::optional<std::string>& filePath) { Ios::Call("sharePic", {{filePath}}); }
void IOSManager::ToPcmPlayer(const std::optional<std::string>& path) { Ios::Call("pcmPlayer", {{path}}); }
void IOSManager::ToStopPCM() { Ios::Call("stopPcmPlayer"); }
std::string IOSManager::StringPaste() { return Ios::Call("pasteStr"); }
std::string IOSManager::GetIOSDeviceID() { return Ios::Call("getDeviceIDInKey"); }

void IOSManager::IOSOpenCamera(bool flag, LuaFunctionHandle handler) {
    OpenPicker("IOS_OpenCamera", flag, std::move(handler));
}

void IOSManager::IOSOpenAlbum(bool flag, LuaFunctionHandle handler) {
    OpenPicker("IOS_OpenAlbum", flag, std::move(handler));
}

void IOSManager::GetPhotoBook(LuaFunctionHandle handler) {
    Slot<Requests>().getbookhandler = std::move(handler);
    Ios::Call("getPhotoBook");
}

void IOSManager::SetScanfQRCodeHandler(LuaFunctionHandle handler) {
    Slot<Requests>().scanfQRCodeHandler = std::move(handler);
}

void IOSManager::StartLocation(LuaFunctionHandle getLongLat, LuaFunctionHandle getAdr) {
    Slot<Requests>().getLongAndLatHandler = std::move(getLongLat);
    Slot<Requests>().getAdressHandlerl = std::move(getAdr);
    // An iOS layer that reports its position unasked leaves this one undefined.
    Ios::Call("startLocation");
}

std::string IOSManager::GetLongLat() { return Slot<Requests>().llat; }

void IOSManager::SaveImageToAlbum(const std::optional<std::string>& path, LuaFunctionHandle callback) {
    auto& requests = Slot<Requests>();
    const auto refuse = [&](const char* status) { callback(false, status); };
    if (!requests.albumSaveRequestId.empty()) return refuse("BUSY");
    if (!path || !path->starts_with('/') || !Files::Exists(*path)) return refuse("INVALID_IMAGE");
    if (!Ios::IsDefined("saveImageToAlbum")) return refuse("UNSUPPORTED");

    if (LuaManager* lua = LuaManager::Instance(); lua && callback) {
        requests.albumCallbackRegistration = lua->CallbackLifetime().Register([] { EndAlbumSave(); });
    }
    requests.albumSaveHandler = std::move(callback);
    requests.albumSaveRequestId = ToHex(RandomBytes(16));
    Ios::Call("saveImageToAlbum", {{path, requests.albumSaveRequestId}});
}

}  // namespace torvane

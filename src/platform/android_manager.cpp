#include "platform/android_manager.h"

#include <utility>

#include "base/files.h"
#include "base/log.h"
#include "binding/marshal.h"
#include "engine/native/java.h"
#include "engine/scene/engine.h"
#include "platform/android_layer.h"
#include "platform/ios_manager.h"
#include "platform/relay.h"
#include "ui/util_screenshots.h"

namespace torvane {
namespace {

using Text = std::optional<std::string>;

struct Started {
    Ref<AndroidManager> instance;
};

void OpenAlbum(std::string_view method, LuaFunctionHandle& waiting, LuaFunctionHandle handler, const char* failure) {
    waiting = std::move(handler);
    try {
        Java::Class(AndroidLayer::ImagePicker).Call(method, Java::CurrentActivity());
    } catch (const std::exception& error) {
        waiting = nullptr;
        Log::Error(failure + Describe(error));
    }
}

// Scripts know these results from 32-bit arithmetic that wraps, and in which a division by zero gives 0.
int32_t Scale(int32_t value, int32_t times, int32_t over) {
    const auto product = static_cast<int32_t>(int64_t{value} * times);
    return over == 0 ? 0 : static_cast<int32_t>(int64_t{product} / over);
}

Routine CaptureRegion(float px, float py, int pw, int ph, LuaFunctionHandle handler) {
    co_await WaitForEndOfFrame();
    handler(Util::CaptureScreenshotRet(px, py, pw, ph));
}

}  // namespace

AndroidManager* AndroidManager::GetInstance() { return Slot<Started>().instance.Get(); }

void AndroidManager::Start() {
    Slot<Started>().instance = this;
    platform = AndroidLayer::IsPresent() ? 1 : 0;
}

void AndroidManager::SharePic(const Text& filePath) {
    if (!filePath || !Files::Exists(*filePath)) return ShowTip("分享图片生成失败，请重试");
    try {
        Java::Class(AndroidLayer::PloxaCall).Call("SharePic", filePath);
    } catch (const std::exception& error) {
        Log::Warning("Android WeChat picture share failed: " + torvane::Describe(error));
        ShowTip("微信分享未完成，请更新客户端后重试");
    }
}

void AndroidManager::OpenPhoto(LuaFunctionHandle handler) {
    if (AndroidLayer::IsPresent()) {
        OpenAlbum("open", getPicHandler, std::move(handler), "打开系统相册失败: ");
    } else if (Application::Platform() == RuntimePlatform::IPhone) {
        IOSManager::IOSOpenAlbum(true, std::move(handler));
    }
}

void AndroidManager::TakePhoto2(LuaFunctionHandle handler) {
    if (AndroidLayer::IsPresent()) {
        OpenAlbum("openChat", takePhotoPicHandler, std::move(handler), "打开聊天相册失败: ");
    } else if (Application::Platform() == RuntimePlatform::IPhone) {
        IOSManager::IOSOpenAlbum(false, std::move(handler));
    }
}

void AndroidManager::TakePhoto() {
    if (AndroidLayer::IsPresent()) TakePhoto2(nullptr);
}

void AndroidManager::OpenCamera(LuaFunctionHandle handler) {
    if (!AndroidLayer::IsPresent()) return;
    if (handler) takePhotoPicHandler = std::move(handler);
    Java::CurrentActivity().Call("OpenCamera");
}

void AndroidManager::OpenSelectImage(int num, LuaFunctionHandle handler) {
    Log::Info("打开朋友圈选择图片");
    getPhotosHandler = std::move(handler);
    if (AndroidLayer::IsPresent()) Java::CurrentActivity().Call("PhotoSelect", num);
}

void AndroidManager::GetPhoneItem(LuaFunctionHandle handler) {
    if (!AndroidLayer::IsPresent()) return;
    getBookHandler = std::move(handler);
    Java::CurrentActivity().Call("getPhotoBook");
}

Text AndroidManager::GetPath() { return std::exchange(picturePath, std::nullopt); }

Text AndroidManager::GetImei() { return Java::CurrentActivity().Call<Text>("GetImei"); }

Text AndroidManager::StringPaste() { return Java::CurrentActivity().Call<Text>("stringPaste"); }

void AndroidManager::showGPSContacts() {
    if (!AndroidLayer::IsPresent()) return;
    Log::Info("调用安卓方法showGPSContacts");
    Java::CurrentActivity().Call("showGPSContacts");
}

Text AndroidManager::GetWebValue() { return WebRoomId = Java::CurrentActivity().Call<Text>("scheme"); }

int AndroidManager::AndroidGetKeyboardHeight(int /*lineH*/, int screenH, bool isCustomer) {
    if (!AndroidLayer::IsPresent()) return 0;
    try {
        const auto view = Java::CurrentActivity().Call<JavaObject>("getPlayerView");
        const JavaObject visible = Java::New("android.graphics.Rect");
        view.Call("getWindowVisibleDisplayFrame", visible);
        const int height = Screen::Height();
        const int keyboard = height - visible.Call<int>("height");
        if (isCustomer) return keyboard;
        const int scaled = Scale(keyboard, screenH, height);
        return height > screenH ? static_cast<int32_t>(int64_t{Scale(keyboard, height, screenH)} + scaled) / 2 : scaled;
    } catch (const std::exception&) {
        return 0;
    }
}

void AndroidManager::CloseKeyBoard() {
    if (!AndroidLayer::IsPresent()) return;
    activity = Java::CurrentActivity();
    context = activity.Call<JavaObject>("getApplicationContext");
    Log::Info(Java::Class(AndroidLayer::Keyboardplugin).Call<Text>("OpenKeyBoard", context).value_or(""));
}

void AndroidManager::CaptureScreenshotRet(float px, float py, int pw, int ph, LuaFunctionHandle handler) {
    StartRoutine(CaptureRegion(px, py, pw, ph, std::move(handler)));
}

}  // namespace torvane

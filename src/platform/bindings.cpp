#include "platform/bindings.h"

#include "binding/surface.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "platform/android_manager.h"
#include "platform/device.h"
#include "platform/ios_manager.h"
#include "platform/location_manage.h"
#include "platform/native_edit_box.h"
#include "platform/share_pic.h"
#include "platform/vendor_sdks.h"

namespace torvane {
namespace {

using OptionalText = std::optional<std::string>;

// A script may call a message's member itself, with the same effect.
template <class Bridge>
void BindMessages(ClassBuilder<Bridge>& bridge) {
    for (const std::string_view name : Bridge::MessageNames()) {
        if (std::same_as<Bridge, AndroidManager> && name == "GetImagePath") continue;  // it has a result
        bridge.Method(name, [name](Bridge& self, OptionalText text) { self.Receive(name, text.value_or("")); },
                      {"text"});
    }
}

void BindAndroidManager(ScriptSurface& surface) {
    using Self = AndroidManager&;
    auto android = surface.Host().Class<AndroidManager, Component>("AndroidManager");
    android.Static("GetInstance", &AndroidManager::GetInstance)
        .Field("platform", &AndroidManager::platform)
        .Field("WebRoomId", &AndroidManager::WebRoomId)
        .Method("GetWebValue", &AndroidManager::GetWebValue)
        .Method("OpenPhoto", &AndroidManager::OpenPhoto, {"handler"})
        .Method("TakePhoto", &AndroidManager::TakePhoto)
        .Method("TakePhoto2", &AndroidManager::TakePhoto2, {"handler"})
        .Method("OpenCamera", &AndroidManager::OpenCamera, {"handler"})
        .Method("OpenSelectImage", &AndroidManager::OpenSelectImage, {"count", "handler"})
        .Method("GetPhoneItem", &AndroidManager::GetPhoneItem, {"handler"})
        .Method("GetPath", &AndroidManager::GetPath)
        .Method("SetScanfQRHandler", &AndroidManager::SetScanfQRHandler, {"handler"})
        .Method("CloseKeyBoard", &AndroidManager::CloseKeyBoard)
        .Method("CaptureScreenshotRet", &AndroidManager::CaptureScreenshotRet, {"x", "y", "width", "height", "handler"})
        .Method("SharePic", [](Self, OptionalText filePath) { AndroidManager::SharePic(filePath); }, {"filePath"})
        .Method("GetImei", [](Self) { return AndroidManager::GetImei(); })
        .Method("StringPaste", [](Self) { return AndroidManager::StringPaste(); })
        .Method("showGPSContacts", [](Self) { AndroidManager::showGPSContacts(); })
        .Method("SysDeviecInfoModel", [](Self) { return Slot<Application::Device>().model; })
        .Method("SysDeviecInfoName", [](Self) { return Slot<Application::Device>().name; })
        .Method("AndroidGetKeyboardHeight",
                [](Self, int lineH, int screenH, bool isCustomer) {
                    return AndroidManager::AndroidGetKeyboardHeight(lineH, screenH, isCustomer);
                },
                {"lineHeight", "screenHeight", "isCustomer"})
        .Method("CaptureScreenAndShare",
                [](Self, OptionalText shareToflag) { std::make_shared<SharePic>()->CaptureScreenshot(shareToflag); },
                {"shareTo"})
        .Method("CaptureScreenAndShareByLua",
                [](Self, LuaFunctionHandle luaCB) { std::make_shared<SharePic>()->CaptureScreenshotByLua(luaCB); },
                {"handler"})
        .Method("GetImagePath",
                [](Self self, OptionalText path) {
                    self.Receive("GetImagePath", path.value_or(""));
                    return path;
                },
                {"path"});
    BindMessages(android);
    BindAndroidCalls(surface);
}

void BindIosManager(ScriptSurface& surface) {
    auto ios = surface.Host().Class<IOSManager, Component>("IOSManager");
    ios.Static("SharePic", &IOSManager::SharePic, {"filePath"})
        .Static("ToPcmPlayer", &IOSManager::ToPcmPlayer, {"path"})
        .Static("ToStopPCM", &IOSManager::ToStopPCM)
        .Static("StringPaste", &IOSManager::StringPaste)
        .Static("GetIOSDeviceID", &IOSManager::GetIOSDeviceID)
        .Static("IOSOpenCamera", &IOSManager::IOSOpenCamera, {"flag", "handler"})
        .Static("IOSOpenAlbum", &IOSManager::IOSOpenAlbum, {"flag", "handler"})
        .Static("GetPhotoBook", &IOSManager::GetPhotoBook, {"handler"})
        .Static("SetScanfQRCodeHandler", &IOSManager::SetScanfQRCodeHandler, {"handler"})
        .Static("StartLocation", &IOSManager::StartLocation, {"getLongLat", "getAdr"})
        .Static("GetLongLat", &IOSManager::GetLongLat)
        .Static("SaveImageToAlbum", &IOSManager::SaveImageToAlbum, {"path", "callback"});
    BindMessages(ios);
    BindIosCalls(surface);
}

void BindNativeEditBox(const ScriptSurface::Space& host) {
    using enum ReturnButtonType;
    host.Enum<ReturnButtonType>(
        "ReturnButtonType",
        {{"Default", Default}, {"Go", Go}, {"Next", Next}, {"Search", Search}, {"Send", Send}, {"Done", Done}});
    host.Class<NativeEditBox, Component>("NativeEditBox")
        .Event("OnTextChanged", &NativeEditBox::OnTextChanged)
        .Event("OnSubmit", &NativeEditBox::OnSubmit)
        .Event("OnGotFocus", &NativeEditBox::OnGotFocus)
        .Event("OnDidEnd", &NativeEditBox::OnDidEnd)
        .Event("OnTapOutside", &NativeEditBox::OnTapOutside)
        .Field("returnButtonType", &NativeEditBox::returnButtonType)
        .Field("showClearButton", &NativeEditBox::showClearButton)
        .Field("selectAllOnFocus", &NativeEditBox::selectAllOnFocus)
        .Field("switchBetweenNativeAndPloxa", &NativeEditBox::switchBetweenNativeAndPloxa)
        .Property("text", &NativeEditBox::GetText, &NativeEditBox::SetText)
        .Method("SetText", &NativeEditBox::SetText, {"text"})
        .Method("SelectRange", &NativeEditBox::SelectRange, {"from", "to"})
        .Method("SetPlacement", &NativeEditBox::SetPlacement, {"left", "top", "right", "bottom"})
        .Method("ActivateInputField", &NativeEditBox::ActivateInputField)
        .Method("DestroyNative", &NativeEditBox::DestroyNative)
        .StaticProperty("KeyboardArea", &NativeEditBox::KeyboardArea)
        .Static("IsKeyboardSupported", &NativeEditBox::IsKeyboardSupported);
}

}  // namespace

void BindPlatform(ScriptSurface& surface) {
    const auto host = surface.Host();
    BindAndroidManager(surface);
    BindIosManager(surface);
    BindNativeEditBox(host);
    host.Class<LocationManage>("LocationManage")
        .Static("GetInstance", [] { return Unowned(LocationManage::GetInstance()); })
        .Method("StartLocation", &LocationManage::StartLocation, {"handler"})
        .Method("EndLocation", &LocationManage::EndLocation)
        .Method("UpdateLocation", &LocationManage::UpdateLocation, {"label"})
        .Method("GetIndex", &LocationManage::GetIndex)
        .Method("GetJD", &LocationManage::GetJD)
        .Method("GetWD", &LocationManage::GetWD)
        .Method("GetCity", &LocationManage::GetCity)
        .Method("GetProvince", &LocationManage::GetProvince);
    host.Statics("BuglyManager")
        .Static("InitBuglySDK", &BuglyManager::InitBuglySDK)
        .Static("SetUseId", &BuglyManager::SetUseId, {"uid"});
    host.Statics("Util").Static("GetMacDress", &Util::GetMacDress).Static("InitJPush", &Util::InitJPush, {"uid"});
}

void RegisterPlatformComponents(ComponentCatalog& catalog) { catalog.Add<NativeEditBox>("NativeEditBox"); }

}  // namespace torvane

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
        bridge.Method(name, [name](Bridge& self, OptionalText text) { self.Receive(name, text.value_or("")); });
    }
}

void BindAndroidManager(ScriptSurface& surface) {
    using Self = AndroidManager&;
    auto android = surface.Host().Class<AndroidManager, Component>("AndroidManager");
    android.Static("GetInstance", &AndroidManager::GetInstance)
        .Field("platform", &AndroidManager::platform)
        .Field("WebRoomId", &AndroidManager::WebRoomId)
        .Method("GetWebValue", &AndroidManager::GetWebValue)
        .Method("OpenPhoto", &AndroidManager::OpenPhoto)
        .Method("TakePhoto", &AndroidManager::TakePhoto)
        .Method("TakePhoto2", &AndroidManager::TakePhoto2)
        .Method("OpenCamera", &AndroidManager::OpenCamera)
        .Method("OpenSelectImage", &AndroidManager::OpenSelectImage)
        .Method("GetPhoneItem", &AndroidManager::GetPhoneItem)
        .Method("GetPath", &AndroidManager::GetPath)
        .Method("SetScanfQRHandler", &AndroidManager::SetScanfQRHandler)
        .Method("CloseKeyBoard", &AndroidManager::CloseKeyBoard)
        .Method("CaptureScreenshotRet", &AndroidManager::CaptureScreenshotRet)
        .Method("SharePic", [](Self, OptionalText filePath) { AndroidManager::SharePic(filePath); })
        .Method("GetImei", [](Self) { return AndroidManager::GetImei(); })
        .Method("StringPaste", [](Self) { return AndroidManager::StringPaste(); })
        .Method("showGPSContacts", [](Self) { AndroidManager::showGPSContacts(); })
        .Method("SysDeviecInfoModel", [](Self) { return Slot<Application::Device>().model; })
        .Method("SysDeviecInfoName", [](Self) { return Slot<Application::Device>().name; })
        .Method("AndroidGetKeyboardHeight",
                [](Self, int lineH, int screenH, bool isCustomer) {
                    return AndroidManager::AndroidGetKeyboardHeight(lineH, screenH, isCustomer);
                })
        .Method("CaptureScreenAndShare",
                [](Self, OptionalText shareToflag) { std::make_shared<SharePic>()->CaptureScreenshot(shareToflag); })
        .Method("CaptureScreenAndShareByLua",
                [](Self, LuaFunctionHandle luaCB) { std::make_shared<SharePic>()->CaptureScreenshotByLua(luaCB); })
        .Method("GetImagePath", [](Self self, OptionalText path) {
            self.Receive("GetImagePath", path.value_or(""));
            return path;
        });
    BindMessages(android);
    BindAndroidCalls(surface);
}

void BindIosManager(ScriptSurface& surface) {
    auto ios = surface.Host().Class<IOSManager, Component>("IOSManager");
    ios.Static("SharePic", &IOSManager::SharePic)
        .Static("ToPcmPlayer", &IOSManager::ToPcmPlayer)
        .Static("ToStopPCM", &IOSManager::ToStopPCM)
        .Static("StringPaste", &IOSManager::StringPaste)
        .Static("GetIOSDeviceID", &IOSManager::GetIOSDeviceID)
        .Static("IOSOpenCamera", &IOSManager::IOSOpenCamera)
        .Static("IOSOpenAlbum", &IOSManager::IOSOpenAlbum)
        .Static("GetPhotoBook", &IOSManager::GetPhotoBook)
        .Static("SetScanfQRCodeHandler", &IOSManager::SetScanfQRCodeHandler)
        .Static("StartLocation", &IOSManager::StartLocation)
        .Static("GetLongLat", &IOSManager::GetLongLat)
        .Static("SaveImageToAlbum", &IOSManager::SaveImageToAlbum);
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
        .Method("SetText", &NativeEditBox::SetText)
        .Method("SelectRange", &NativeEditBox::SelectRange)
        .Method("SetPlacement", &NativeEditBox::SetPlacement)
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
        .Method("StartLocation", &LocationManage::StartLocation)
        .Method("EndLocation", &LocationManage::EndLocation)
        .Method("UpdateLocation", &LocationManage::UpdateLocation)
        .Method("GetIndex", &LocationManage::GetIndex)
        .Method("GetJD", &LocationManage::GetJD)
        .Method("GetWD", &LocationManage::GetWD)
        .Method("GetCity", &LocationManage::GetCity)
        .Method("GetProvince", &LocationManage::GetProvince);
    host.Statics("BuglyManager")
        .Static("InitBuglySDK", &BuglyManager::InitBuglySDK)
        .Static("SetUseId", &BuglyManager::SetUseId);
    host.Statics("Util").Static("GetMacDress", &Util::GetMacDress).Static("InitJPush", &Util::InitJPush);
}

void RegisterPlatformComponents(ComponentCatalog& catalog) { catalog.Add<NativeEditBox>("NativeEditBox"); }

}  // namespace torvane

// The members of `IOSManager` that only pass a script's call on to the iOS layer, whose parameters are listed in
// engine/native/ios.cpp.
#include "binding/surface.h"
#include "engine/native/ios.h"
#include "engine/scene/application.h"
#include "platform/bindings.h"
#include "platform/ios_manager.h"

namespace torvane {
namespace {

using Text = std::optional<std::string>;

template <class... Args>
auto Passes(const char* function) {
    return [function](Args... arguments) { Ios::Call(function, std::vector<NativeValue>{NativeValue(arguments)...}); };
}

auto Gives(const char* function) {
    return [function] { return Ios::Call(function); };
}

auto OnIPhoneOnly(const char* function) {
    return [function] {
        if (Application::Platform() == RuntimePlatform::IPhone) Ios::Call(function);
    };
}

void ShowWeb(Text iconpath, Text webUrl, Text title, Text description, bool flag) {
    Ios::Call("showWeb", {{webUrl, title, description, iconpath, flag}});
}

}  // namespace

void BindIosCalls(ScriptSurface& surface) {
    auto ios = surface.Host().Class<IOSManager, Component>("IOSManager");

    ios.Static("WeChatLogin", Passes("AuthorizeWx"))
        .Static("DDLogin", Passes("DingTalkAuthorize"))
        .Static("XLLogin", Passes("xianliaoAuthorize"))
        .Static("GetLoginBtnList", Gives("GetLoginBtnListIOS"))
        .Static("ApplePayIOS", Passes<Text>("ApplePayRequest"));

    const auto link = Passes<Text, Text, Text, Text>;
    ios.Static("SharePicTimeLine", Passes<Text>("sharePicTimeLine"))
        .Static("ShareWeb", link("shareWeb"))
        .Static("ShareUrlTimeLine", link("shareWebTimeLine"))
        .Static("SharePicToDD", Passes<Text>("ShareImageToDingTalk"))
        .Static("DDShareText", Passes<Text>("ShareMessageToDingTalk"))
        .Static("ShareWebToDingDing", link("ShareWebToDingTalk"))
        .Static("XLShareText", Passes<Text>("shareTextToXianLiao"))
        .Static("XLShareImage", Passes<Text>("shareImageToXianLiao"))
        .Static("XLShareUrl", link("shareWebToXianLiao"))
        .Static("XLShareRoom", Passes<Text, Text, Text, Text, Text, Text, Text>("shareAppToXianLiao"));

    ios.Static("GetIOSPhoto", Passes("getSysPhoto"))
        .Static("ShowPhoto", Passes<Text, Text, int, bool>("showPhoto"))
        .Static("ReqCameraPermission", Passes("getCameraPermission"))
        .Static("LunchQcode", Passes("Qcode"))
        .Static("SaoImage", Passes<Text, Text, bool>("scanImageForfq"))
        .Static("ScreenShotListenBegin", OnIPhoneOnly("screenShot"))
        .Static("ScreenShotListenEnd", OnIPhoneOnly("unScreenShot"));

    ios.Static("BaiduYuyinStart", Passes<Text>("baiduYuyinStart"))
        .Static("BaiduYuyinStop", Passes("baiduYuyinStop"))
        .Static("BaiduYuyinCancel", Passes("baiduYuyinCancel"))
        .Static("StringCopy", Passes<Text>("copyStr"))
        .Static("KeyboardStateToChat", Passes<bool>("changeKeyboardStateToChat"))
        .Static("CloseKeyBoard", Passes("EngineKeyboard_Hide"));

    ios.Static("ShowWeb", ShowWeb)
        .Static("StudyVedio", Passes<Text>("playMovie"))
        .Static("DownIpa", Passes<Text>("instertApp"))
        .Static("SendSMS", Passes<Text, Text>("sendMessage"))
        .Static("GetWebValue", Gives("GetCachedSchemeInfo"));

    // An iPhone pays through Apple alone.
    for (const char* name : {"WeChatfq", "Alifq", "ShowfqWeb"}) ios.Static(name, [](LuaVarargs) {});
}

}  // namespace torvane

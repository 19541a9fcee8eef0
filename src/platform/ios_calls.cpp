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
        .Static("ApplePayIOS", Passes<Text>("ApplePayRequest"), {"product"});

    const auto link = Passes<Text, Text, Text, Text>;
    ios.Static("SharePicTimeLine", Passes<Text>("sharePicTimeLine"), {"filePath"})
        .Static("ShareWeb", link("shareWeb"), {"filePath", "url", "title", "description"})
        .Static("ShareUrlTimeLine", link("shareWebTimeLine"), {"filePath", "url", "title", "description"})
        .Static("SharePicToDD", Passes<Text>("ShareImageToDingTalk"), {"filePath"})
        .Static("DDShareText", Passes<Text>("ShareMessageToDingTalk"), {"text"})
        .Static("ShareWebToDingDing", link("ShareWebToDingTalk"), {"filePath", "url", "title", "description"})
        .Static("XLShareText", Passes<Text>("shareTextToXianLiao"), {"text"})
        .Static("XLShareImage", Passes<Text>("shareImageToXianLiao"), {"imageUrl"})
        .Static("XLShareUrl", link("shareWebToXianLiao"), {"url", "title", "description", "imageUrl"})
        .Static("XLShareRoom", Passes<Text, Text, Text, Text, Text, Text, Text>("shareAppToXianLiao"),
                {"roomToken", "roomId", "title", "text", "imageUrl", "androidDownloadUrl", "iosDownloadUrl"});

    ios.Static("GetIOSPhoto", Passes("getSysPhoto"))
        .Static("ShowPhoto", Passes<Text, Text, int, bool>("showPhoto"), {"path", "largePath", "size", "flag"})
        .Static("ReqCameraPermission", Passes("getCameraPermission"))
        .Static("LunchQcode", Passes("Qcode"))
        .Static("SaoImage", Passes<Text, Text, bool>("scanImageForfq"), {"path", "otherPath", "flag"})
        .Static("ScreenShotListenBegin", OnIPhoneOnly("screenShot"))
        .Static("ScreenShotListenEnd", OnIPhoneOnly("unScreenShot"));

    ios.Static("BaiduYuyinStart", Passes<Text>("baiduYuyinStart"), {"pcmPath"})
        .Static("BaiduYuyinStop", Passes("baiduYuyinStop"))
        .Static("BaiduYuyinCancel", Passes("baiduYuyinCancel"))
        .Static("StringCopy", Passes<Text>("copyStr"), {"text"})
        .Static("KeyboardStateToChat", Passes<bool>("changeKeyboardStateToChat"), {"inChat"})
        .Static("CloseKeyBoard", Passes("EngineKeyboard_Hide"));

    ios.Static("ShowWeb", ShowWeb, {"iconPath", "url", "title", "description", "flag"})
        .Static("StudyVedio", Passes<Text>("playMovie"), {"url"})
        .Static("DownIpa", Passes<Text>("instertApp"), {"path"})
        .Static("SendSMS", Passes<Text, Text>("sendMessage"), {"phone", "text"})
        .Static("GetWebValue", Gives("GetCachedSchemeInfo"));

    // An iPhone pays through Apple alone.
    for (const char* name : {"WeChatfq", "Alifq", "ShowfqWeb"}) ios.Static(name, [](LuaVarargs) {}, {"arguments"});
}

}  // namespace torvane

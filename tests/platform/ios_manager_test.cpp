#include "base/files.h"
#include "core/util_files.h"
#include "platform/bridge_test.h"
#include "ui/camera_manager.h"
#include "ui/loading.h"

namespace torvane {
namespace {

class IosManagerTest : public BridgeTest {
protected:
    IosManagerTest() { RestartOn(RuntimePlatform::IPhone); }

    std::string Deliver(std::string member, std::string text = "") {
        return BridgeTest::Deliver("IOSManager", std::move(member), std::move(text));
    }
};

constexpr std::pair<const char*, const char*> Outbound[] = {
    {"WeChatLogin()", "AuthorizeWx()"},
    {"DDLogin()", "DingTalkAuthorize()"},
    {"XLLogin()", "xianliaoAuthorize()"},
    {"SharePic('p')", R"(sharePic("p"))"},
    {"SharePicTimeLine('p')", R"(sharePicTimeLine("p"))"},
    {"ShareWeb('p', 'u', nil, 'd')", R"(shareWeb("p", "u", "", "d"))"},
    {"ShareUrlTimeLine('p', 'u', 't', 'd')", R"(shareWebTimeLine("p", "u", "t", "d"))"},
    {"SharePicToDD('p')", R"(ShareImageToDingTalk("p"))"},
    {"DDShareText('t')", R"(ShareMessageToDingTalk("t"))"},
    {"ShareWebToDingDing('p', 'u', 't', 'd')", R"(ShareWebToDingTalk("p", "u", "t", "d"))"},
    {"XLShareText('t')", R"(shareTextToXianLiao("t"))"},
    {"XLShareImage('i')", R"(shareImageToXianLiao("i"))"},
    {"XLShareUrl('u', 't', 'd', 'i')", R"(shareWebToXianLiao("u", "t", "d", "i"))"},
    {"XLShareRoom('1', '2', '3', '4', '5', '6', '7')", R"(shareAppToXianLiao("1", "2", "3", "4", "5", "6", "7"))"},
    {"GetIOSPhoto()", "getSysPhoto()"},
    {"GetPhotoBook(print)", "getPhotoBook()"},
    {"IOSOpenCamera(true, print)", "IOS_OpenCamera(true)"},
    {"ShowPhoto('a', 'b', 2, true)", R"(showPhoto("a", "b", 2, true))"},
    {"ReqCameraPermission()", "getCameraPermission()"},
    {"LunchQcode()", "Qcode()"},
    {"SaoImage('a', 'b', false)", R"(scanImageForfq("a", "b", false))"},
    {"ToPcmPlayer('p')", R"(pcmPlayer("p"))"},
    {"ToStopPCM()", "stopPcmPlayer()"},
    {"BaiduYuyinStart('p')", R"(baiduYuyinStart("p"))"},
    {"BaiduYuyinStop()", "baiduYuyinStop()"},
    {"BaiduYuyinCancel()", "baiduYuyinCancel()"},
    {"StringCopy('s')", R"(copyStr("s"))"},
    {"StringPaste()", "pasteStr()"},
    {"KeyboardStateToChat(true)", "changeKeyboardStateToChat(true)"},
    {"CloseKeyBoard()", "EngineKeyboard_Hide()"},
    {"ShowWeb('i', 'u', 't', 'd', true)", R"(showWeb("u", "t", "d", "i", true))"},
    {"StudyVedio('u')", R"(playMovie("u"))"},
    {"DownIpa('p')", R"(instertApp("p"))"},
    {"SendSMS('1', 'm')", R"(sendMessage("1", "m"))"},
    {"GetIOSDeviceID()", "getDeviceIDInKey()"},
    {"GetLoginBtnList()", "GetLoginBtnListIOS()"},
    {"GetWebValue()", "GetCachedSchemeInfo()"},
    {"ScreenShotListenBegin()", "screenShot()"},
    {"ScreenShotListenEnd()", "unScreenShot()"},
    {"ApplePayIOS('6')", R"(ApplePayRequest("6"))"},
    {"StartLocation(print, print)", "startLocation()"},
    {"WeChatfq('1', '2', '3', '4', '5', '6', '7')", ""},
    {"Alifq('m')", ""},
    {"ShowfqWeb('i', 'u', 't', 'd', true)", ""},
};

TEST_F(IosManagerTest, EveryMemberCallsItsFunctionOnAnIPhoneAndDoesNothingElsewhere) {
    for (const auto& [script, call] : Outbound) EXPECT_EQ(Calls(std::string("ios.") + script), call);
    for (const char* name : {"pasteStr", "getDeviceIDInKey", "GetLoginBtnListIOS", "GetCachedSchemeInfo"}) {
        phone->Give(name, name);
    }
    const char* texts = "ios.StringPaste(), ios.GetLoginBtnList(), ios.GetWebValue(), ios.GetIOSDeviceID()";
    EXPECT_EQ(Show(texts), "pasteStr, GetLoginBtnListIOS, GetCachedSchemeInfo, getDeviceIDInKey");
    EXPECT_EQ(Show("Host.Util.GetMacDress()"), "getDeviceIDInKey");
    EXPECT_EQ(log.TakeErrors("mac1:getDeviceIDInKey"), 1);

    RestartOn(RuntimePlatform::Android);
    for (const auto& row : Outbound) EXPECT_EQ(Calls(std::string("ios.") + row.first), "");
    EXPECT_EQ(Show(texts), ", , , ");
}

constexpr std::pair<const char*, const char*> Inbound[] = {
    {"AuthorizeToWx", "LoginManager.OnWexinLogin(7)"},
    {"dingTalkAuthorizeCode", "LoginManager.OnDDLogin(7)"},
    {"xianliaoAuthorizeCode", "LoginManager.OnXLLogin(7)"},
    {"WeChatShareResult", ""},
    {"ApplePayResult", "LoginManager.OnApplePay(7)"},
    {"ScanImageFail", "LoginManager.SaoImageFail()"},
    {"GetImagePath", "ChatManager.UpLoadSelectPic(7)"},
    {"ImagePickerCancelled", ""},
    {"ImagePickerFailed", "SystemTipsManager.Show(图片读取失败，请重新选择)"},
    {"GetSysPath", "ChatPhoto.SetPhotoPicData(7)"},
    {"PhotoBook", "contact(7)"},
    {"AlbumImageSaveResult", ""},
    {"setQcode", "QRCodeScanerController.SetContent(7)"},
    {"ScanfQRCode", "qr(7)"},
    {"ScreenShotPath", "QuickMoneyPopupPanel.ScreenShotPathCallBack(7)"},
    {"LocateIOSGPS", "fix(7)"},
    {"address", "address(7)"},
    {"KeyboardTouch", "ChatPart.KeyboardTouch(7)"},
    {"KeyboardToHeight", "ChatPart.KeyboardToHeight(7)"},
    {"BaiduYuyinData", "ChatManager.BaiduYuyinData(7)"},
    {"BaiduYuyinEnd", "ChatManager.BaiduYuyinEnd(7)"},
    {"BaiduYuyinExit", "ChatManager.BaiduYuyinExit(7)"},
    {"BaiduYuyinReset", "ChatManager.BaiduYuyinReset(7)"},
    {"pcmover", "ChatPartPaizhuo.VoicePlayEndBack(7)"},
    {"SetRoomId", ""},
    {"DownProgress", ""},
};

TEST_F(IosManagerTest, EveryMessageReachesItsScriptAndIsHarmlessWithoutOne) {
    EXPECT_EQ(std::size(Inbound), IOSManager::MessageNames().size());
    for (const auto platform : {RuntimePlatform::IPhone, RuntimePlatform::Desktop}) {
        RestartOn(platform);
        Lua("ios.GetPhotoBook(spy 'contact'); ios.SetScanfQRCodeHandler(spy 'qr'); ios.StartLocation(spy 'fix', spy "
            "'address')");
        EXPECT_EQ(Show("ios.GetLongLat()"), "0,0");
        for (const auto& [member, heard] : Inbound) EXPECT_EQ(Deliver(member, "7"), heard) << member;
        EXPECT_EQ(Show("ios.GetLongLat()"), "7");
        EXPECT_EQ(Deliver("PhotoBook", "again"), "");
        EXPECT_EQ(Deliver("ScanfQRCode", "again"), "qr(again)");
    }
    EXPECT_TRUE(log.Has("ios 收到roomId:7"));

    host->Close();
    for (const auto& row : Inbound) phone->Send("IOSManager", row.first, "7");
    Step();
}

TEST_F(IosManagerTest, OnePickerIsOpenAtATime) {
    EXPECT_EQ(Calls("android:OpenPhoto(spy 'first'); ios.IOSOpenCamera(true, spy 'second')"), "IOS_OpenAlbum(true)");
    CameraManager::Instance().ScreenOrientationPortrait();
    EXPECT_EQ(Deliver("GetImagePath", "-1"), "first(-1)");
    EXPECT_GT(Screen::Width(), Screen::Height());

    for (const char* ending : {"ImagePickerCancelled", "ImagePickerFailed"}) {
        EXPECT_EQ(Calls("android:TakePhoto(); android:TakePhoto2(spy 'dropped')"), "IOS_OpenAlbum(false)");
        Deliver(ending);
    }
    EXPECT_EQ(Deliver("GetImagePath", "a"), "ChatManager.UpLoadSelectPic(a)");
}

TEST_F(IosManagerTest, FailedShareIsToldToThePlayer) {
    EXPECT_EQ(Deliver("WeChatShareResult", "1|failure|wechat_unavailable"),
              "SystemTipsManager.Show(请确认已安装微信后重试)");
    EXPECT_EQ(Deliver("WeChatShareResult", "1|failure|other"), "SystemTipsManager.Show(微信分享未完成，请重试)");
    EXPECT_EQ(log.TakeErrors("iOS WeChat share failed: 1|failure|"), 2);
}

TEST_F(IosManagerTest, AlbumSaveTakesOnlyItsOwnAnswer) {
    const auto save = [&] {
        Lua("ios.SaveImageToAlbum(..., spy 'saved')", {{folder.Write("a.png", "x")}});
        return Heard();
    };
    const auto request = [&] { return phone->Argument("saveImageToAlbum", 1).As<std::string>(); };
    Lua("ios.SaveImageToAlbum('a.png', spy 'relative'); ios.SaveImageToAlbum('/absent.png', nil)");
    EXPECT_EQ(Heard(), "relative(false,INVALID_IMAGE)");

    EXPECT_EQ(save(), "");
    EXPECT_EQ(save(), "saved(false,BUSY)");
    const std::string first = request();
    for (const auto& stray : {first + "|SAVED|more", first, "other|SAVED" + first}) {
        EXPECT_EQ(Deliver("AlbumImageSaveResult", stray), "");
    }
    EXPECT_EQ(Deliver("AlbumImageSaveResult", first + "|SAVED"), "saved(true,SAVED)");

    EXPECT_EQ(save(), "");
    EXPECT_EQ(Deliver("AlbumImageSaveResult", first + "|SAVED"), "");
    Lua("failing = true");
    EXPECT_EQ(Deliver("AlbumImageSaveResult", request() + "|DENIED"), "saved(false,DENIED)");
    EXPECT_TRUE(log.Has("Album save callback failed: LuaException"));

    RestartOn(RuntimePlatform::Desktop);
    EXPECT_EQ(save(), "saved(false,UNSUPPORTED)");
}

TEST_F(IosManagerTest, OnlyAFinishedDownloadClearsTheLooseResources) {
    Files::CreateFolder(Util::DataPath() + "lua");
    for (const char* name : {"logo.mp4", "old.txt", "regist.txt", "lua/Main.lua"})
        Files::Replace(Util::DataPath() + name, "x");
    Deliver("DownProgress", "99.5");
    Deliver("DownProgress", "100%");
    EXPECT_EQ(log.TakeErrors("no number"), 1);
    EXPECT_TRUE(Files::Exists(Util::DataPath() + "old.txt"));

    Deliver("DownProgress", "100");
    EXPECT_THAT(Files::List(Util::DataPath(), true), testing::ElementsAre("logo.mp4", "lua/Main.lua", "regist.txt"));
    EXPECT_EQ(Loading::Current().title, "正在下载中...");
    EXPECT_EQ(Loading::Current().progress, 1);

    RestartOn(RuntimePlatform::Desktop);
    Files::Replace(Util::DataPath() + "files.txt", "the author's");
    Deliver("DownProgress", "100");
    EXPECT_TRUE(Files::Exists(Util::DataPath() + "files.txt"));
}

}  // namespace
}  // namespace torvane

#include "core/game_const.h"
#include "platform/bridge_test.h"
#include "ui/camera_manager.h"
#include "ui/loading.h"

namespace torvane {
namespace {

using testing::HasSubstr;

class AndroidManagerTest : public BridgeTest {
protected:
    std::string Deliver(std::string member, std::string text = "") {
        return BridgeTest::Deliver("android", std::move(member), std::move(text));
    }
};

// What a member does where there is no Java layer.
enum Elsewhere { Raises, Nothing };

constexpr struct {
    const char* script;
    const char* java;
    Elsewhere elsewhere;
    const char* logged = "";
} Outbound[] = {
    {"WeChatLogin()", "PloxaCall.WXLogin()", Raises},
    {"DingDingLogin()", "PloxaCall.DdLogin()", Raises},
    {"XianTalkLogin()", "PloxaCall.XlLogin()", Raises},
    {"SharePicDoDD('p')", R"(PloxaCall.ddSharePic(false, "p"))", Raises, "start SharePicDoDD"},
    {"SharePicDoALi('p')", R"(PloxaCall.ddSharePic(true, "p"))", Raises, "start SharePicDoALi"},
    {"ShareText('你好😀')", R"(PloxaCall.ShareText("你好😀"))", Raises, "start ShareText"},
    {"ShareWeb('p', 'u', nil, 'd')", R"(PloxaCall.ShareWeb("p", "u", null, "d"))", Raises, "start ShareWeb"},
    {"ShareTextToDingDing(true, 't')", R"(PloxaCall.sendTextMessage(false, "t"))", Raises},
    {"ShareTextToDingDing(false, 't')", R"(PloxaCall.sendTextMessage(true, "t"))", Raises},
    {"ShareWebToDingDing('p', 'u', 't', 'd')", R"(PloxaCall.DdHShareWeb(false, "p", "u", "t", "d"))", Raises},
    {"ShareWebToZHB('p', 'u', 't', 'd')", R"(PloxaCall.DdHShareWeb(true, "p", "u", "t", "d"))", Raises},
    {"ShowCircleOfFirend('p')", R"(PloxaCall.SharePicToWXSceneTimeline("p"))", Nothing},
    {"ShowCircleOfFirendUrl('p', 'u', 't', 'd')", R"(PloxaCall.ShareWebTimeline("p", "u", "t", "d"))", Nothing},
    {"XLShareText('t')", R"(PloxaCall.xlShareText("t"))", Raises, "start XLShareText "},
    {"XLSharePic('p')", R"(PloxaCall.xlSharePic("p"))", Raises, "start XLSharePic "},
    {"xlShareWeb('p', 'u', 't', 'd', true)", R"(PloxaCall.xlShareWeb("p", "u", "t", "d", true))", Raises,
     "xlShareWeb p"},
    {"ShareWebByAndroid('u', 't', 'd')", "", Nothing},
    {"ShowWeb('i', 'u', 't', 'd', true)", R"(Activity.setX5View("u", "t", "d", "i", true))", Nothing},
    {"ShowfqWeb('i', 'u', 't', 'd', false)", R"(Activity.setfqX5View("u", "t", "d", "i", false))", Nothing},
    {"AppWxfq('1', '2', '3', '4', '5', '6', '7')", R"(PloxaCall.AppWxfq("1", "2", "3", "4", "5", "6", "7"))", Nothing},
    {"Alifq('m')", R"(Activity.AppAlifq("m"))", Nothing},
    {"Wxfq('p')", R"(Activity.WxfqPath("p"))", Nothing},
    {"ZFBfqByPhoto('p')", R"(Activity.zffqForImage("p"))", Nothing},
    {"ZFBfq('k')", R"(Activity.zffq("k"))", Nothing},
    {"OpenPhoto(print)", "SafeImagePickerActivity.open(<Activity>)", Nothing},
    {"TakePhoto()", "SafeImagePickerActivity.openChat(<Activity>)", Nothing},
    {"TakePhoto2(print)", "SafeImagePickerActivity.openChat(<Activity>)", Nothing},
    {"OpenCamera(print)", "Activity.OpenCamera()", Nothing},
    {"OpenSelectImage(9, print)", "Activity.PhotoSelect(9)", Nothing, "打开朋友圈选择图片"},
    {"GetPhoneItem(print)", "Activity.getPhotoBook()", Nothing},
    {"SelectSystemPhoto()", "Activity.SelectSystemPhoto()", Nothing},
    {"AndroidShowBigPic('a', 'b', 2, true)", R"(Activity.photoShow("a", "b", 2, true))", Nothing},
    {"GetImei()", "Activity.GetImei()", Raises},
    {"SendSMS('1', 'm')", R"(Activity.sendSMS("1", "m"))", Nothing},
    {"StudyVedio('u')", R"(Activity.playMovie("u"))", Raises, "打开教学视频"},
    {"StartUpdata('p')", R"(Activity.instertApp("p"))", Nothing},
    {"showGPSContacts()", "Activity.showGPSContacts()", Nothing, "调用安卓方法showGPSContacts"},
    {"BaiduYuyinStart('p')", R"(Activity.baiduYuyinStart("p"))", Raises},
    {"BaiduYuyinStop()", "Activity.baiduYuyinStop()", Raises},
    {"BaiduYuyinCancel()", "Activity.baiduYuyinCancel()", Raises},
    {"audioPermission()", "Activity.audioPermission()", Raises},
    {"AudioDialogPermission()", "Activity.audioDialogPermission()", Raises},
    {"ReqCameraPermission()", "Activity.getCameraPermission()", Raises, "=ReqCameraPermission="},
    {"CloseKeyBoard()", "Activity.getApplicationContext() Keyboardplugin.OpenKeyBoard(<Context>)", Nothing, "closed"},
    {"StringCopy('s')", R"(Activity.stringCopy("s"))", Raises},
    {"StringPaste()", "Activity.stringPaste()", Raises},
    {"GetWebValue()", "Activity.scheme()", Raises},
    {"Qcode()", "Activity.Qcode()", Raises, "=Qcode ="},
    {"ScreenShotListenBegin()", "Activity.screenShot()", Nothing},
    {"ScreenShotListenEnd()", "Activity.unScreenShot()", Nothing},
    {"SysDeviecInfoModel()", "", Nothing},
    {"SysDeviecInfoName()", "", Nothing},
};

TEST_F(AndroidManagerTest, EveryMemberMakesItsJavaCallOnAndroidAndNoneElsewhere) {
    phone->GiveObject("Activity.getApplicationContext", "Context");
    phone->Give("Keyboardplugin.OpenKeyBoard", "closed");
    EXPECT_EQ(Show("android.platform"), "1");
    for (const auto& row : Outbound) {
        const size_t logged = log.Text().size();
        EXPECT_EQ(Calls(std::string("android:") + row.script), row.java);
        EXPECT_THAT(log.Text().substr(logged), HasSubstr(row.logged));
    }

    RestartOn(RuntimePlatform::Desktop);
    EXPECT_EQ(Show("android.platform"), "0");
    for (const auto& row : Outbound) {
        EXPECT_THAT(LuaError(std::string("android:") + row.script),
                    HasSubstr(row.elsewhere == Raises ? "no Java layer" : "no error"))
            << row.script;
    }
}

TEST_F(AndroidManagerTest, TextsComeBackFromJava) {
    for (const char* method : {"GetImei", "stringPaste", "audioPermission", "scheme"}) {
        phone->Give(std::string("Activity.") + method, method);
    }
    EXPECT_EQ(Show("android.WebRoomId, android:GetWebValue(), android.WebRoomId"), "nil, scheme, scheme");
    EXPECT_EQ(Show("android:StringPaste(), android:audioPermission(), Host.Util.GetMacDress()"),
              "stringPaste, audioPermission, GetImei");
}

constexpr struct {
    const char* member;
    const char* heard;
    const char* logged = "";
} Inbound[] = {
    {"WeChatUserAgree", "LoginManager.OnWexinLogin(7)", "用户同意授权登录:\n"},
    {"DDChatUserAgree", "LoginManager.OnDDLogin(7)", "钉钉登录回调成功\n"},
    {"XlUserAgree", "LoginManager.OnXLLogin(7)", "闲聊登录回调成功\n"},
    {"WeChatUserDecline", "", "用户拒绝授权登录\n"},
    {"WeChatUserCancel", "", "用户取消申请授权\n"},
    {"XlUserDecline", "", "用户拒绝授权登录\n"},
    {"XlUserCancel", "", "用户取消申请授权\n"},
    {"UnInstallWeChat", "", "用户未安装wechat\n"},
    {"WeChatAcToken", "", "获取到token:\n"},
    {"WeChatUserInfo", "", "拉取到用户信息:\n"},
    {"NewWorkError", "", "网络错误\n"},
    {"WeChatfq", "AppPayManager.WeChatfqResult(7)", "=====WeChatPay Result:7"},
    {"AppAlifq", "AppPayManager.AlifqResult(7)", "=====AppAlifq Result:7"},
    {"GetImagePath", ""},
    {"photoCrap", "ChatManager.UpLoadSelectPic(7)"},
    {"GetSelectImages", "", "收到安卓的图片路径:7"},
    {"PhotoBook", ""},
    {"PutPhoto", "ChatPhoto.SetPhotoPicData(7)"},
    {"DownProgress", ""},
    {"BaiduYuyinData", "ChatManager.BaiduYuyinData(7)"},
    {"BaiduYuyinEnd", "ChatManager.BaiduYuyinEnd(7)"},
    {"BaiduYuyinExit", "ChatManager.BaiduYuyinExit(7)"},
    {"BaiduYuyinReset", "ChatManager.BaiduYuyinReset(7)"},
    {"PlayPcmOver", "ChatPartPaizhuo.VoicePlayEndBack(7)"},
    {"SetRoomId", ""},
    {"setQcode", "QRCodeScanerController.SetContent(7)", "=:7"},
    {"CameraPermission", "QRCodeScanerController.Hide()"},
    {"ScanfQRCode", ""},
    {"ScreenShotPath", "QuickMoneyPopupPanel.ScreenShotPathCallBack(7)"},
    {"ScreenAdaptation", "", "ScreenAdaptation exec==================:7"},
};

TEST_F(AndroidManagerTest, EveryMessageReachesItsScriptAndIsHarmlessWithoutOne) {
    EXPECT_EQ(std::size(Inbound), AndroidManager::MessageNames().size());
    for (const auto platform : {RuntimePlatform::Android, RuntimePlatform::Desktop}) {
        RestartOn(platform);
        for (const auto& row : Inbound) {
            const size_t logged = log.Text().size();
            EXPECT_EQ(Deliver(row.member, "7"), row.heard) << row.member;
            EXPECT_THAT(log.Text().substr(logged), HasSubstr(row.logged));
            Lua(std::string("android:") + row.member + "('7')");
            EXPECT_EQ(Heard(), row.heard);
        }
        EXPECT_EQ(GameConst::LiuHaiRect(), "7");
        EXPECT_FLOAT_EQ(Loading::Current().progress, 0.07f);
    }

    host->Close();
    for (const auto& row : Inbound) phone->Send("android", row.member, "7");
    Step();
}

TEST_F(AndroidManagerTest, OddMessagesAndFailingScripts) {
    EXPECT_EQ(Deliver("DDChatUserAgree"), "");
    EXPECT_EQ(Deliver("WeChatUserAgree"), "LoginManager.OnWexinLogin()");
    for (const char* progress : {"", "half", "1e99", "nan"}) Deliver("DownProgress", progress);
    EXPECT_EQ(log.TakeErrors("no number"), 4);
    EXPECT_FALSE(Loading::Current().shown);

    Lua("failing = true");
    EXPECT_EQ(Deliver("WeChatfq", "0"), "AppPayManager.WeChatfqResult(0)");
    EXPECT_EQ(log.TakeErrors("script failure"), 0);
    Deliver("XlUserAgree");
    EXPECT_EQ(log.TakeErrors("script failure"), 1);
}

TEST_F(AndroidManagerTest, FailedShareIsToldToThePlayer) {
    SetGlobal("picture", folder.Write("a.png", "x"));
    EXPECT_EQ(Calls("android:SharePic(picture .. '.absent'); android:SharePic(nil)"), "");
    EXPECT_EQ(Heard(),
              "SystemTipsManager.Show(分享图片生成失败，请重试) SystemTipsManager.Show(分享图片生成失败，请重试)");
    EXPECT_EQ(Calls("android:SharePic(picture)"), "PloxaCall.SharePic(\"" + folder / "a.png" + "\")");
    EXPECT_EQ(Heard(), "");

    phone->Fail("PloxaCall.SharePic");
    Lua("android:SharePic(picture)");
    EXPECT_EQ(Heard(), "SystemTipsManager.Show(微信分享未完成，请更新客户端后重试)");
    EXPECT_TRUE(log.Has("Android WeChat picture share failed: JavaException"));
}

TEST_F(AndroidManagerTest, AlbumAnswersItsLatestRequestOnceAndTurnsTheScreenBack) {
    Lua("android:OpenPhoto(spy 'old'); android:OpenPhoto(spy 'album')");
    EXPECT_EQ(Deliver("GetImagePath", "a.png"), "album(a.png)");
    EXPECT_EQ(Deliver("GetImagePath", "b.png"), "");
    EXPECT_EQ(Show("android:GetPath(), android:GetPath(), android:GetImagePath('c')"), "b.png, nil, c");

    Lua("android:OpenPhoto(spy 'cancelled')");
    CameraManager::Instance().ScreenOrientationPortrait();
    EXPECT_EQ(Deliver("GetImagePath", "-1"), "");
    EXPECT_GT(Screen::Width(), Screen::Height());
    EXPECT_EQ(Deliver("GetImagePath", "late.png"), "");

    Lua("android:OpenPhoto(error)");
    Deliver("GetImagePath", "a.png");
    EXPECT_EQ(log.TakeErrors("系统相册回调失败: "), 1);
    phone->Fail("SafeImagePickerActivity.open");
    Lua("android:OpenPhoto(spy 'never')");
    EXPECT_EQ(log.TakeErrors("打开系统相册失败: "), 1);
    EXPECT_EQ(Deliver("GetImagePath", "a.png"), "");
}

TEST_F(AndroidManagerTest, OtherPickersKeepOrDropTheirFunctions) {
    Lua("android:TakePhoto2(spy 'chat'); android:OpenCamera(nil)");
    EXPECT_EQ(Deliver("photoCrap", "a"), "chat(a)");
    Lua("android:OpenCamera(spy 'camera')");
    EXPECT_EQ(Deliver("photoCrap", ""), "");
    EXPECT_EQ(Deliver("photoCrap", "b"), "ChatManager.UpLoadSelectPic(b)");

    Lua("android:OpenSelectImage(3, spy 'many'); android:SetScanfQRHandler(spy 'qr')");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Deliver("GetSelectImages", "a;b"), "many(a;b)");
        EXPECT_EQ(Deliver("ScanfQRCode", "q"), "qr(q)");
    }

    // A contact's function stays after it fails, and may ask for the next contact.
    Lua("failing = true; android:GetPhoneItem(function(c) spy 'first'(c); android:GetPhoneItem(spy 'second') end)");
    EXPECT_EQ(Deliver("PhotoBook", "1"), "first(1)");
    EXPECT_EQ(log.TakeErrors("script failure"), 1);
    Lua("failing = false");
    EXPECT_EQ(Deliver("PhotoBook", "2"), "first(2)");
    EXPECT_EQ(Deliver("PhotoBook", "3"), "second(3)");
    EXPECT_EQ(Deliver("PhotoBook", "4"), "");
}

TEST_F(AndroidManagerTest, KeyboardHeightIsScaledInWholeNumbersAndZeroOnFailure) {
    phone->GiveObject("Activity.getPlayerView", "View");
    phone->Give("Rect.height", 1500);
    Screen::Resize(1080, 2340);
    const std::pair<const char*, int> cases[] = {
        {"1080, true", 840}, {"1080, false", 1103}, {"2340, false", 840}, {"4680, false", 1680}, {"0, false", 0}};
    for (const auto& [arguments, height] : cases) {
        EXPECT_EQ(Eval<int>(std::string("android:AndroidGetKeyboardHeight(0, ") + arguments + ")"), height)
            << arguments;
    }
    EXPECT_THAT(Calls("android:AndroidGetKeyboardHeight(0, 2147483647, false)"),
                HasSubstr("View.getWindowVisibleDisplayFrame(<Rect>)"));
    phone->Fail("Rect.height");
    EXPECT_EQ(Show("android:AndroidGetKeyboardHeight(0, 1080, true)"), "0");
}

}  // namespace
}  // namespace torvane

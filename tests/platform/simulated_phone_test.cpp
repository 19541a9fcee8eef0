// Whole flows from a script through the simulated phone, whose answers come from another thread.
#include "engine/native/simulated/simulated_phone.h"

#include "base/files.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/input_field.h"
#include "engine/codecs/picture.h"
#include "engine/scene/preferences.h"
#include "platform/bridge_test.h"
#include "platform/native_edit_box.h"
#include "platform/sharetrace.h"

namespace torvane {
namespace {

class SimulatedPhoneTest : public ScriptsWithBridges {
protected:
    SimulatedPhoneTest() : ScriptsWithBridges(RuntimePlatform::Android) { SimulatePhone(); }

    void RestartOn(RuntimePlatform platform) {
        ScriptsWithBridges::RestartOn(platform);
        SimulatePhone();
    }

    // Runs the script, and frames until the scripts have heard `expected`.
    void ExpectAnswer(std::string_view script, std::string_view expected) {
        Lua(script);
        std::string heard;
        EXPECT_TRUE(StepUntil([&] { return Contains(heard += Heard(), expected); })) << script << " gave " << heard;
    }
};

TEST_F(SimulatedPhoneTest, AndroidFlowsAreAnswered) {
    const std::string card = folder / "data/simulated-phone/test-card.png";
    ExpectAnswer("android:WeChatLogin()", "LoginManager.OnWexinLogin(simulated-wechat-code)");
    ExpectAnswer("android:Alifq('order')", "AppPayManager.AlifqResult(simulated-payment)");
    ExpectAnswer("android:OpenPhoto(spy 'album')", "album(" + card + ")");
    ExpectAnswer("android:OpenCamera(spy 'camera')", "camera(" + card + ")");
    ExpectAnswer("android:BaiduYuyinStop()", "ChatManager.BaiduYuyinEnd(");
    ExpectAnswer("locator:StartLocation(spy 'at')", "at(12.34,56.78,模拟省,模拟市,模拟区)");
    PelvoSharetraceBridge::StartAttribution();
    ExpectAnswer("", "ReferralBindingManager.Capture(simulated=install,sharetrace-install)");
    EXPECT_EQ(Show("android:StringCopy('口令😀'), android:StringPaste()"), "nil, 口令😀");
    EXPECT_EQ(DecodePicture(Files::Read(card)).Width(), 256);
    EXPECT_TRUE(log.Has("[SimulatedPhone] PloxaCall.WXLogin"));

    // These answers are on their way when the engine stops.
    Lua("for i = 1, 50 do android:WeChatLogin(); locator:StartLocation(print) end");
}

TEST_F(SimulatedPhoneTest, NativeEditBoxIsTypedInto) {
    auto& object = SceneObject::Create("Input");
    auto& field = object.AddComponent<InputField>();
    field.SetTextComponent(&CreateStretched("label", object.GetTransform()).AddComponent<Text>());
    field.SetPlaceholder(&CreateStretched("hint", object.GetTransform()).AddComponent<Text>());
    SetGlobal("box", object.AddComponent<NativeEditBox>());
    ExpectAnswer("box.OnSubmit:AddListener(spy 'submit'); box:ActivateInputField()", "submit(模拟输入)");
}

TEST_F(SimulatedPhoneTest, IosFlowsAreAnswered) {
    RestartOn(RuntimePlatform::IPhone);
    ExpectAnswer("ios.DDLogin()", "LoginManager.OnDDLogin(simulated-dingtalk-code)");
    ExpectAnswer("android:OpenPhoto(function(p) ios.SaveImageToAlbum(p, spy 'saved') end)", "saved(true,SAVED)");
    ExpectAnswer("ios.StartLocation(spy 'at', spy 'address')", "address(模拟省模拟市模拟区)");
    EXPECT_EQ(Show("ios.StringCopy('口令'), ios.StringPaste(), ios.GetLongLat()"), "nil, 口令, 56.78,12.34");
}

TEST_F(SimulatedPhoneTest, ALoginHistoryThatWasNotKeptIsNeverReportedAsKept) {
    Lua("function Save(value) Host.Util.SaveLoginData(Host.Util.DataPath .. "
        "'torvane_production_login_data_cache.txt', value) end");
    Lua("Save(('h'):rep(262144))");
    EXPECT_THAT(LuaError("Save(('h'):rep(262145))"), ::testing::HasSubstr("The login history was not kept"));
    EXPECT_EQ(Show("#Host.Util.ReadSecureLoginData('history')"), "262144");

    RestartOn(RuntimePlatform::IPhone);
    Lua("function Save(value) Host.Util.SaveLoginData(Host.Util.DataPath .. "
        "'torvane_production_login_data_cache.txt', value) end");
    EXPECT_THAT(LuaError("Save('h')"), ::testing::HasSubstr("The login history was not kept"));
}

TEST_F(SimulatedPhoneTest, SecretsReachNeitherTheLogNorTheDisk) {
    const NativeMessageSender phone;
    Preferences::SetString("torvane_production_guest_credential_v1", "MARKER-guest");
    Preferences::Save();
    Lua(R"(assert(Host.Util.ReadSecureLoginData("guest") == "MARKER-guest")
           Host.Util.SaveLoginData(Host.Util.DataPath .. "torvane_production_login_data_cache.txt", "MARKER-history")
           android:AppWxfq("a", "b", "c", "d", "e", "f", "MARKER-sign")
           android:SendSMS("MARKER-number", "hello")
           android:GetPhoneItem(spy "contact")
           ios.GetPhotoBook(spy "contact")
           ios.StartLocation(spy "fix", spy "address"))");
    for (const char* member :
         {"WeChatUserAgree", "DDChatUserAgree", "XlUserAgree", "WeChatAcToken", "WeChatUserInfo", "PhotoBook"}) {
        phone.Send("android", member, "MARKER");
    }
    for (const char* member : {"AuthorizeToWx", "dingTalkAuthorizeCode", "xianliaoAuthorizeCode", "ApplePayResult",
                               "PhotoBook", "LocateIOSGPS", "address"}) {
        phone.Send("IOSManager", member, "MARKER");
    }
    ExpectAnswer("", "address(MARKER)");
    ExpectAnswer("locator:StartLocation(spy 'at')", "at(12.34,56.78");

    RestartOn(RuntimePlatform::Android);
    EXPECT_EQ(Show("Host.Util.ReadSecureLoginData('history'), Host.Util.ReadSecureLoginData('guest')"),
              "MARKER-history, MARKER-guest");
    for (const char* secret : {"MARKER", "12.34", "56.78", "模拟联系人"}) EXPECT_FALSE(log.Has(secret)) << secret;
    for (const std::string& name : Files::List(folder.Path(), true)) {
        EXPECT_FALSE(Contains(AsText(Files::Read(folder / name)), "MARKER")) << name;
    }
}

}  // namespace
}  // namespace torvane

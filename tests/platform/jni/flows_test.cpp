// From a script through JNI to a real Java virtual machine, and back.
#include "engine/native/java.h"
#include "platform/bridge_test.h"
#include "support/jvm/jvm.h"

namespace torvane {
namespace {

class JavaFlowsTest : public ScriptsWithBridges {
protected:
    JavaFlowsTest() : ScriptsWithBridges(RuntimePlatform::Android) {}

    std::string AwaitAnswer() {
        std::string heard;
        EXPECT_TRUE(StepUntil([&] { return !(heard = Heard()).empty(); }));
        return heard;
    }

    WithJvm jvm;
};

TEST_F(JavaFlowsTest, SignInAnswersFromAJavaThreadAndAJavaExceptionIsALuaError) {
    Lua("android:WeChatLogin()");
    EXPECT_EQ(AwaitAnswer(), "LoginManager.OnWexinLogin(授权码🀄)");
    EXPECT_THAT(LuaError("android:DingDingLogin()"), testing::HasSubstr("IllegalStateException: 未安装钉钉"));
}

TEST_F(JavaFlowsTest, SecureStoreGivesBackWhatItWasGiven) {
    Lua(R"(local record = ("记录😀\0"):rep(23000)
           assert(Host.Util.ReadSecureLoginData("guest") == "")
           assert(Host.Util.WriteSecureLoginData("history", record))
           assert(not Host.Util.WriteSecureLoginData("history", nil))
           assert(not Host.Util.WriteSecureLoginData("history", "\xED\xA0\x80"))
           assert(Host.Util.ReadSecureLoginData("history") == record))");
}

TEST_F(JavaFlowsTest, LocationAsksPermissionAndStopsItsClientAfterTheFirstFix) {
    Lua("locator:StartLocation(spy 'at')");
    EXPECT_EQ(AwaitAnswer(), "at(30.5,114.25,湖北省,武汉市,)");
    EXPECT_EQ(Java::Class("com.amap.api.location.AMapLocationClient").Get<int>("running"), 0);
}

}  // namespace
}  // namespace torvane

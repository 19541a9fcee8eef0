// What the start of the application asks of the phone.
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "boot/client.h"
#include "boot/game_manager.h"
#include "boot/wiring.h"
#include "core/util_files.h"
#include "lua/runtime_adapter.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/phone/recording_phone.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using testing::HasSubstr;
using testing::Not;

class AndroidStart : public SandboxTest {
protected:
    AndroidStart() {
        servers.PublishConfiguration(servers.Configuration(ProductionNetworkConfig::Now()));
        WriteContent(folder, "release", MinimalScripts());
        sandbox::ReleasePublisher(servers, "Android").Publish(folder / "release", sandbox::ReleaseLabel::Numbered(1));
    }

    void Start() {
        Restart(RuntimePlatform::Android);
        phone.emplace();
        phone->Give("TorvaneSecureLoginStore.read", "");
        phone->GiveObject("Activity.getIntent", "Intent");
        phone->Give("Intent.toUri", "launched");
        WireHost();
        LoadStartScene();
        ASSERT_TRUE(StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }));
    }

    void LeaveAndReturn() {
        engine->SetFocused(false);
        engine->SetFocused(true);
    }

    std::string Calls() { return Join(phone->TakeCalls(), " "); }

    std::optional<RecordingPhone> phone;
};

TEST_F(AndroidStart, ReadsTheLoginSlotsOnceAndTheClipboardAtEachReturn) {
    Start();
    EXPECT_EQ(
        Calls(),
        "Activity.runOnUiThread(<Runnable>) Activity.stringPaste() "
        R"(TorvaneSecureLoginStore.read(<Activity>, "history") TorvaneSecureLoginStore.read(<Activity>, "guest"))");

    phone->Give("Activity.stringPaste", "123|45");
    LeaveAndReturn();
    EXPECT_EQ(Calls(), "Activity.runOnUiThread(<Runnable>) Activity.stringPaste()");
    EXPECT_TRUE(Files::Exists(Util::DataPath() + "regist.txt"));

    phone->GiveObject("Activity.getWindow", "Window");
    phone->GiveObject("Window.getDecorView", "View");
    phone->GiveObject("Window.getInsetsController", "Controller");
    phone->Give("WindowInsets$Type.navigationBars", 7);
    for (const auto& [sdk, last] : {std::pair(29, "View.setSystemUiVisibility(5894)"),
                                    std::pair(30, "Controller.hide(7) Controller.setSystemBarsBehavior(2)")}) {
        phone->Give("Build$VERSION.SDK_INT", sdk);
        phone->Argument("Activity.runOnUiThread", 0).As<JavaObject>().Call("run");
        EXPECT_THAT(Calls(), testing::EndsWith(last));
    }
}

// The record lies among the release's files, and is written before the first of them.
TEST_F(AndroidStart, ReferralOfTheLaunchLinkOutlastsTheHotUpdate) {
    settings.launchUrl = "app://join?uid=7";
    Start();
    EXPECT_THAT(Files::ReadText(Util::DataPath() + "regist.txt"), HasSubstr(R"("uid":7)"));
}

TEST_F(AndroidStart, AttributionWaitsForConsentAndThenStartsWithEveryRun) {
    Start();
    EXPECT_THAT(Calls(), Not(HasSubstr("Sharetrace")));
    LuaManager::Instance()->Runtime().ExecuteChunk("Host.GameManager.Instance:GrantPrivacyConsentAndStartAttribution()",
                                                   "=test");
    EXPECT_THAT(Calls(), HasSubstr("SharetraceWrapper.startInit"));

    Start();
    EXPECT_THAT(Calls(), HasSubstr("SharetraceWrapper.startInit"));
    phone->Give("Intent.toUri", "reopened");
    LeaveAndReturn();
    EXPECT_THAT(Calls(), HasSubstr("SharetraceWrapper.getWakeup"));
}

// The tour itself fails on a stop that goes wrong, a forgotten account or history included.
TEST(SampleOnAPhone, PassesItsTourAndLogsNoSignInCode) {
    const TempFolder folder;
    TestSandbox servers;
    servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds()));
    for (const char* target : {"Android", "iOS"}) {
        sandbox::ReleasePublisher(servers, target)
            .Publish(Files::FolderOf(TORVANE_PROGRAM) + "/content", sandbox::ReleaseLabel::Numbered(1));
    }
    const std::pair<std::string, std::string> visits[] = {{"android", "1"}, {"android", "2"}, {"ios", "1"}};
    for (const auto& [platform, visit] : visits) {
        const std::string data = folder / platform;
        std::vector<std::string> command = {
            TORVANE_PROGRAM "-tour", "--headless", "--screen", "320x180", "--platform", platform, "--data", data};
        for (const std::string& argument : servers.Arguments()) command.push_back(argument);
        Program program(command);
        ASSERT_TRUE(program.WaitFor("All is well", 200)) << program.Output();
        EXPECT_EQ(program.Finish(), 0) << program.Output();
        EXPECT_THAT(Files::ReadText(data + "/tour/visit-" + visit + "/log.txt"),
                    Not(HasSubstr("simulated-wechat-code")));
    }
}

}  // namespace
}  // namespace torvane

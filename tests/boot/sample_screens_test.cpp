/*
 * Plays the built sample through its screens, from the guest sign-in to the lobby and the chat,
 * against the sandbox servers. The setup copies the content, publishes a configuration, wires the
 * host and steps frames until the lobby exists, so each test begins there. The tests then act
 * through pointer and keys and judge by the texts on the screen and by the log.
 */
#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "boot/client.h"
#include "boot/wiring.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/text.h"
#include "support/sandbox/test_sandbox.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

// The sample as it is built, on the wired host, and used as a player would.
class SampleScreens : public WithUi<SandboxTest> {
protected:
    // The content and the configuration must be in place before the start scene loads, since the
    // start reads both.
    void SetUp() override {
        std::filesystem::copy(Files::FolderOf(TORVANE_PROGRAM) + "/content", settings.streamingAssetsPath,
                              std::filesystem::copy_options::recursive);
        servers.PublishConfiguration(servers.Configuration(ProductionNetworkConfig::Now()));
        WireHost();
        LoadStartScene();
        ASSERT_TRUE(StepUntil([&] { return log.Has("[Sample] the gateway answered"); }));
        Click("SignIn/choices/游客登录");
        ASSERT_TRUE(StepUntil([] { return SceneObject::Find("Lobby") != nullptr; }));
        Step();
    }

    // Before the gateway goes, which the client would report.
    void TearDown() override { engine->Stop(); }

    // The texts on and below the object, one a line.
    static std::string Read(std::string_view path) {
        std::string all;
        for (const Text* text : SceneObject::Find(path)->GetComponentsInChildren<Text>()) all += text->GetText() + "\n";
        return all;
    }
};

TEST_F(SampleScreens, LobbyPagesAndFetchesMoreRooms) {
    Drag("Lobby/notices", {-200, 0});
    StepFor(0.5);
    EXPECT_NEAR(SceneObject::Find("Lobby/notices")->GetComponent<ScrollView>()->HorizontalNormalizedPosition(), 0.5,
                1e-3);

    Click("item1/seat");
    EXPECT_EQ(Read("item1/seat"), "已订\n");
    // Position 0 is the bottom of the list, so the scroll that follows pulls past its end and must
    // bring room 1003.
    SceneObject::Find("Lobby/rooms")->GetComponent<ScrollView>()->SetVerticalNormalizedPosition(0);
    Step();
    Scroll("Lobby/rooms", {0, -10});
    EXPECT_THAT(Read("Lobby/rooms"), ::testing::HasSubstr(">1003<"));
}

TEST_F(SampleScreens, ChatMasksAListedWordAndKeepsItsHistory) {
    Click("Lobby/Chat");
    // The tag's bracket must come back as a full-width one, so it cannot act as markup, and the
    // five letters of the listed word as five stars. Backspace removes the whole coin, which
    // leaves the fa picture alone.
    Type("<b>idiot ");
    Click("Chat/fa");
    Click("Chat/coin");
    Press(KeyCode::Backspace);
    Press(KeyCode::Return);
    ASSERT_TRUE(StepUntil([&] { return log.Has("[Sample] the gateway took message 1"); }));
    const std::string messages = Read("Chat/messages");
    EXPECT_THAT(messages, ::testing::HasSubstr("＜b>***** <quad name=fa size=64 width=1 />\n"));

    Click("Chat/返回");
    Click("Lobby/Chat");
    EXPECT_EQ(Read("Chat/messages"), messages);
    EXPECT_FALSE(log.Has("has no sprite"));
}

}  // namespace
}  // namespace torvane

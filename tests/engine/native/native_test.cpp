/*
 * Checks messages sent to scene objects by name, a table of C functions called by name, and a
 * vault of sealed files. A message goes from a NativeMessageSender, on whatever thread, into a
 * queue that the next Step delivers to the object's receiver. The table compares argument types
 * with a declared signature before it calls. The vault tests need no engine and work in a
 * temporary folder.
 */
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "engine/native/ios.h"
#include "engine/native/messages.h"
#include "engine/native/simulated/vault.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using NativeTest = EngineTest;

struct Listener : Component, NativeMessageReceiver {
    // Gives three outcomes: Hear keeps the text, Fail throws, and any other member returns false,
    // which is logged as "no such member".
    bool Receive(std::string_view member, const std::string& text) override {
        if (member == "Fail") throw IOException("planned");
        if (member == "Hear") heard.push_back(text);
        return member == "Hear";
    }
    std::vector<std::string> heard;
};

TEST_F(NativeTest, BadMessageIsLoggedWithoutItsTextAndStopsNoOther) {
    auto& listener = SceneObject::Create("ear").AddComponent<Listener>();
    const NativeMessageSender sender;
    sender.Send("ear", "Hear", "1");
    sender.Send("nobody", "Hear", "secret");
    sender.Send("ear", "Unknown", "secret");
    sender.Send("ear", "Fail", "secret");
    sender.Send("ear", "Hear", "2");
    // Sending only queues, even on the main thread.
    EXPECT_TRUE(listener.heard.empty());
    Step();
    EXPECT_THAT(listener.heard, testing::ElementsAre("1", "2"));
    for (const auto* error : {"no object 'nobody'", "no such member", "planned"}) EXPECT_EQ(log.TakeErrors(error), 1);
    EXPECT_FALSE(log.Has("secret"));
}

TEST_F(NativeTest, NamesakeInAScreenDoesNotSwallowTheMessagesOfABridge) {
    // The namesake is made first and has no receiver, so a search that took the first match would
    // lose the message. The bridge is the one at the root.
    SceneObject::Create("android", &SceneObject::Create("Canvas").GetTransform());
    auto& bridge = SceneObject::Create("android").AddComponent<Listener>();
    NativeMessageSender().Send("android", "Hear", "code");
    Step();
    EXPECT_THAT(bridge.heard, testing::ElementsAre("code"));
}

TEST_F(NativeTest, ThreadMaySendThroughTheStopAndNeverReachesTheNextEngine) {
    auto& first = SceneObject::Create("ear").AddComponent<Listener>();
    // The sender is made here, while the first engine runs, and goes into the thread with the
    // function. The thread keeps using it during and after Restart, until the jthread is stopped
    // and joined at the end of the test.
    std::jthread phone([sender = NativeMessageSender()](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            sender.Send("ear", "Hear", std::to_string(i));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    ASSERT_TRUE(StepUntil([&] { return first.heard.size() >= 50; }));
    // The texts count up from 0, so a lost or swapped message shows as a mismatch.
    for (size_t i = 0; i < first.heard.size(); ++i) ASSERT_EQ(first.heard[i], std::to_string(i));

    Restart();
    auto& second = SceneObject::Create("ear").AddComponent<Listener>();
    // Making a sender for the new engine must not redirect the one the thread holds.
    const NativeMessageSender unused;
    Step(20);
    EXPECT_TRUE(second.heard.empty());
}

TEST_F(NativeTest, IosBuildFillsTheTableWithCFunctionsOfTheDeclaredSignature) {
    // A declared function without a definition answers with an empty text, unlike an undeclared
    // name, which raises an error below.
    EXPECT_EQ(Ios::Call("pasteStr"), "");
    Ios::Define(
        "showPhoto", +[](const char* path, const char* thumbnail, int index, bool flag) {
            Log::Info(std::string(path) + "/" + thumbnail + "/" + std::to_string(index) + "/" + BoolText(flag));
        });
    Ios::Define("pasteStr", +[]() -> const char* { return "粘贴"; });
    Ios::Define("getDeviceIDInKey", +[]() -> const char* { return nullptr; });

    // The null thumbnail must arrive as an empty text, because adding a null pointer to a
    // std::string is undefined.
    Ios::Call("showPhoto", {{"a", nullptr, 3, true}});
    EXPECT_TRUE(log.Has("a//3/True"));
    EXPECT_EQ(Ios::Call("pasteStr"), "粘贴");
    EXPECT_EQ(Ios::Call("getDeviceIDInKey"), "");
    EXPECT_RAISES(Ios::Call("showPhoto", {{"a", "b", "c", true}}), ArgumentException, "another signature");
    EXPECT_RAISES(Ios::Define("copyStr", +[](int) {}), ArgumentException, "another signature");
    EXPECT_RAISES(Ios::Call("absent"), ArgumentException, "no function 'absent'");
}

TEST(VaultTest, ValuesLastInOwnerOnlyFilesAndTamperingIsNoticed) {
    const TempFolder folder;
    const Vault vault(folder / "vault");
    EXPECT_EQ(vault.Read("a"), "");
    vault.Write("a", "口令");
    vault.Write("b", "");
    EXPECT_EQ(Vault(folder / "vault").Read("a"), "口令");
    EXPECT_EQ(vault.Read("b"), "");
    for (const auto& name : Files::List(folder / "vault")) {
        struct stat status{};
        ASSERT_EQ(stat((folder / ("vault/" + name)).c_str(), &status), 0);
        // 077 masks the permissions of group and others; none may be set.
        EXPECT_EQ(status.st_mode & 077, 0u) << name;
    }

    // The names are the keys in hex: "a" is 61 and "b" is 62. The moved file is intact, yet it
    // must be refused under another key's name.
    Files::Move(folder / "vault/61.sealed", folder / "vault/62.sealed");
    EXPECT_THROW(vault.Read("b"), CryptographicException);
    folder.Write("vault/61.sealed", "short");
    EXPECT_THROW(vault.Read("a"), CryptographicException);
}

TEST(VaultTest, ADamagedKeyIsReplacedAtTheNextWrite) {
    const TempFolder folder;
    const Vault vault(folder / "vault");
    vault.Write("a", "old");
    folder.Write("vault/store.key", "cut");
    EXPECT_THROW(vault.Read("a"), CryptographicException);

    // Reading left the damaged key alone; this write makes a new one.
    vault.Write("b", "口令");
    EXPECT_EQ(vault.Read("b"), "口令");
    EXPECT_THROW(vault.Read("a"), CryptographicException);  // sealed under the key that was lost
    vault.Write("a", "new");
    EXPECT_EQ(vault.Read("a"), "new");
}

}  // namespace
}  // namespace torvane

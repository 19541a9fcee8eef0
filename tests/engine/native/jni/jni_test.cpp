/*
 * Drives a Java probe object through the JNI bridge of an engine set up as Android. Values go to
 * Java as NativeValue and come back through typed calls; proxies turn the direction around, so
 * that Java runs a C++ function, also on a thread of its own. The JVM belongs to the fixture,
 * while the engine can be taken down earlier, as the last test does.
 */
#include <atomic>
#include <thread>

#include "engine/native/java.h"
#include "engine/native/messages.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"
#include "support/jvm/jvm.h"

namespace torvane {
namespace {

using namespace std::string_literals;

class JniTest : public EngineTest {
protected:
    JniTest() : EngineTest(RuntimePlatform::Android) {}

    // The handler holds its own copy of the function, so what that captures lives as long as the
    // handler. Name and arguments are ignored, as IntSupplier has one abstract method and it takes
    // none.
    static JavaObject Supplier(std::function<NativeValue()> supply) {
        return Java::Proxy("java.util.function.IntSupplier",
                           [=](std::string_view, NativeArguments) { return supply(); });
    }

    // Must stand before probe: members are built in this order and destroyed in reverse, so the
    // probe's reference goes while the JVM is still there.
    WithJvm jvm;
    JavaObject probe = Java::Class("test.Probe");
};

TEST_F(JniTest, TheMostSpecificOverloadIsCalled) {
    const std::pair<NativeValue, std::string> cases[] = {
        {1, "int"},        {int64_t{1}, "long"}, {1.5f, "double"},  {1.5, "double"},
        {true, "boolean"}, {"a", "String"},      {probe, "Object"}, {NativeValue::Texts{"甲", "b"}, "甲+b"},
    };
    for (const auto& [argument, overload] : cases) EXPECT_EQ(probe.Call<std::string>("pick", argument), overload);
    EXPECT_EQ(probe.Call<std::string>("pickWithNull", nullptr), "String");
    EXPECT_EQ(Java::New("test.Probe").Get<std::string>("made"), "plain");
    EXPECT_EQ(Java::New("test.Probe", 7).Get<std::string>("made"), "long 7");
    EXPECT_EQ(probe.Get<int>("ANSWER"), 42);
    EXPECT_EQ(probe.Call<JavaObject>("hiddenList").Call<std::string>("get", 1), "b");
}

TEST_F(JniTest, ValuesAndTextsCrossUnharmed) {
    // 0.1f widened to a double is not 0.1, so having both shows a value that was rounded on the
    // way.
    const NativeValue values[] = {nullptr, true, -7, INT64_MIN, 0.1f, 0.1, ""};
    for (const NativeValue& value : values) EXPECT_EQ(probe.Invoke("echo", {&value, 1}), value);
    // Holds a character that Java needs two chars for, a zero in the middle and a byte that is not
    // UTF-8, which must become fffd. The s suffix keeps what follows the zero.
    EXPECT_EQ(probe.Call<std::string>("codePoints", "麻🀄\0a\xFF"s), "9ebb 1f004 0 61 fffd");
    EXPECT_EQ(probe.Call<std::string>("greeting"), "你好😀\0!"s);
}

TEST_F(JniTest, JavaFailuresAreErrorsThatLeaveNothingPending) {
    EXPECT_RAISES(Java::New("test.Probe", "坏了💥"), JavaException, "java.lang.IllegalStateException: 坏了💥");
    EXPECT_RAISES(Java::Class("test.Absent"), JavaException, "ClassNotFoundException");
    EXPECT_RAISES(Java::Proxy("test.Absent", {}), JavaException, "ClassNotFoundException");
    EXPECT_RAISES(probe.Get<int>("absent"), JavaException, "NoSuchFieldException");
    EXPECT_RAISES(probe.Call<int>("greeting"), JavaException, "a text in place of an int");
    EXPECT_RAISES(probe.Call<JavaObject>("echo", nullptr).Call("run"), JavaException, "null Java object");
    EXPECT_THAT([&] { probe.Call("greeting", "secret"); },
                testing::ThrowsMessage<JavaException>(testing::AllOf(testing::HasSubstr("test.Probe.greeting"),
                                                                     testing::Not(testing::HasSubstr("secret")))));
    // JNI forbids most calls while an exception is pending, so a plain read that works shows the
    // failures above were cleared.
    EXPECT_EQ(probe.Get<int>("ANSWER"), 42);
}

TEST_F(JniTest, ProxyAnswersOnAJavaThreadAndMayCallBack) {
    const auto ask = [&](const JavaObject& supplier) { return probe.Call<std::string>("askOnThread", supplier); };
    // 0 would mean the supplier ran on the main thread; 42 shows that it ran elsewhere and could
    // call Java from there.
    EXPECT_EQ(ask(Supplier([] { return Engine::IsMainThread() ? 0 : Java::Class("test.Probe").Get<int>("ANSWER"); })),
              "42");
    EXPECT_THAT(ask(Supplier([]() -> int { throw IOException("磁盘💾"); })), testing::HasSubstr("磁盘💾"));
}

TEST_F(JniTest, NoReferenceOutlivesItsLastCopy) {
    const auto churn = [&] {
        for (int i = 0; i < 200; ++i) {
            probe.Call<JavaObject>("watch", Java::New("test.Probe"));
            probe.Call("watch", "text");
            // Throws while a Java object is its argument, so that reference must go as the stack
            // unwinds.
            EXPECT_ANY_THROW(probe.Call("absent", probe.Call<JavaObject>("watch", Java::New("test.Probe"))));
        }
    };
    churn();
    JavaObject kept = probe.Call<JavaObject>("watch", Java::New("test.Probe"));
    std::thread(churn).join();
    EXPECT_EQ(probe.Call<int>("countWatched"), 1);
    std::thread([&] { kept = {}; }).join();
    EXPECT_EQ(probe.Call<int>("countWatched"), 0);
}

TEST_F(JniTest, HandlerIsFreedOnceJavaDropsItsProxy) {
    const auto captured = std::make_shared<int>(5);
    const JavaObject held = Supplier([captured] { return *captured; });
    Supplier([captured] { return 0; });
    EXPECT_TRUE(StepUntil([&] {
        probe.Call("countWatched");
        Supplier([] { return 0; });
        // Three owners at first: captured, the handler behind held and the one of the dropped
        // proxy. Two are left once the last is freed, at a time the garbage collector picks, hence
        // the repeated steps.
        return captured.use_count() == 2;
    }));
    EXPECT_EQ(probe.Call<std::string>("askOnThread", held), "5");
}

struct Listener : Component, NativeMessageReceiver {
    bool Receive(std::string_view member, const std::string& text) override {
        heard += std::string(member) + "=" + text + ";";
        return true;
    }
    std::string heard;
};

TEST_F(JniTest, MessagesArriveAndNothingReachesAnEngineThatIsGone) {
    auto& listener = SceneObject::Create("收件人").AddComponent<Listener>();
    probe.Call("sendFromThread", "收件人", "A", "🀄");
    probe.Call("sendFromThread", "收件人", "B", nullptr);
    Step();
    EXPECT_EQ(listener.heard, "A=🀄;B=;");

    const JavaObject supplier = Supplier([] { return Screen::Width(); });
    // Java can still hold the proxy now. Its call must get 0, and the late message must pass
    // without touching the engine.
    engine.reset();
    EXPECT_EQ(probe.Call<std::string>("askOnThread", supplier), "0");
    probe.Call("sendFromThread", "收件人", "A", "late");
}

}  // namespace
}  // namespace torvane

/*
 * Types into chat boxes and a name field and checks what the player sees and what the scripts are
 * told. MakeBox builds a box of the wanted type and turns its script callbacks into notes; Type,
 * Press and Input::Post feed it, Heard hands over the notes gathered since the last call, and Seen
 * gives the visible text. The derived fixtures repeat this for other platforms.
 */
#include "ui/widgets/chat_input.h"

#include "support/phone/recording_phone.h"
#include "ui/widgets/name_length.h"
#include "widget_test.h"

namespace torvane {
namespace {

class ChatInputTest : public WidgetTest {
protected:
    using WidgetTest::WidgetTest;

    // The text starts inactive, so the hint shows first. Sending goes through the global table
    // ChatPart, not through a handler of the box.
    template <class Box>
    void MakeBox() {
        auto& box = MakeRect("box", canvas, {0, 0, 500, 60}).AddComponent<Box>();
        box.text = text = CreateStretched("text", box.GetTransform()).template AddComponent<Text>();
        box.placeholder = CreateStretched("hint", box.GetTransform()).template AddComponent<Text>();
        text->GetSceneObject().SetActive(false);
        SetGlobal("box", &box);
        Lua("box:InputWordsInit(Note('typed'), Note('delete')); ChatPart = {OnSendKeyboardInter = Note('send')}");
    }

    // What the player sees after the statements: the text, or "hint".
    std::string Seen(std::string_view code = "") {
        Lua(code);
        Step();
        // Find passes over inactive objects, so this demands that exactly one of the two is
        // showing.
        EXPECT_NE(SceneObject::Find("box/hint") != nullptr, SceneObject::Find("box/text") != nullptr);
        return SceneObject::Find("box/hint") ? "hint" : text->GetText();
    }

    static std::string Framed(const std::string& message) {
        return "<quad name=p98 size=0 width=0 />" + message + "<quad name=p99 size=55 width=0 />";
    }

    Ref<Text> text;
};

TEST_F(ChatInputTest, KeysAreAppendedOrHandedToTheScriptsInOrder) {
    MakeBox<KeyBoard>();
    Type("a中😀✂");
    Input::Post(Input::KeyEvent{KeyCode::Backspace});
    Input::Post(Input::TextEvent{"b\n"});
    Press(KeyCode::Return);
    // The emoji arrives as two question marks and the scissors as one. Backspace is handed to the
    // script and removes nothing itself, so all three marks stay in realText. Both a line feed and
    // Return send.
    EXPECT_EQ(Heard(), "typed=a typed=中 typed=? typed=? typed=? delete typed=b send send");
    EXPECT_EQ(Eval<std::string>("box.realText"), "a中???b");
    EXPECT_EQ(Seen(), Framed("a中???b"));

    Lua("box.canInput = false; box:PutBiaoqingText('[smile]')");
    Type("\bx\r");
    // With canInput off, x and Return are dropped, yet backspace still reaches the script.
    EXPECT_EQ(Heard(), "delete");

    Lua("box:ReplaceAllText(''); box.InputWordsBackfun = function() error('boom') end");
    Type("xy");
    EXPECT_EQ(log.TakeErrors("boom"), 2);
    EXPECT_EQ(Seen(), Framed("xy"));
}

TEST_F(ChatInputTest, EachBoxShowsItsTagsAndItsPlaceholder) {
    MakeBox<KeyBoard>();
    EXPECT_EQ(Seen(), "hint");
    EXPECT_EQ(Seen("box:PutLight()"), Framed(""));
    EXPECT_EQ(Seen("box:ReplaceAllText('a'); box:PutBiaoqingText('[wink]')"), Framed("a[wink]"));
    EXPECT_EQ(Seen("box:CleanLight()"), "a[wink]");
    EXPECT_EQ(Seen("box:CleanAllText()"), "hint");
    // The next box has the same name, and Seen looks it up by name.
    DestroyImmediate(SceneObject::Find("box"));

    MakeBox<KeyBoardRich>();
    EXPECT_EQ(Seen(), "hint");
    EXPECT_EQ(Seen("box:PutLight()"), "<sprite=24>");
    EXPECT_EQ(Seen("box:CleanLight(false)"), "hint");
    Type("a");
    EXPECT_EQ(Seen(), "a<sprite=24>");
}

struct IPhoneChatInputTest : ChatInputTest {
    IPhoneChatInputTest() : ChatInputTest(RuntimePlatform::IPhone) {}
};

TEST_F(IPhoneChatInputTest, TakesNoKeysAndCallsNoJava) {
    MakeBox<KeyBoardRich>();
    Type("a\b\r");
    EXPECT_EQ(Seen("box:OpenKeyBoard()"), "hint");
    EXPECT_EQ(Heard(), "");
}

struct AndroidChatInputTest : ChatInputTest {
    AndroidChatInputTest() : ChatInputTest(RuntimePlatform::Android) {}
};

TEST_F(AndroidChatInputTest, OpeningAndClosingAskThePlugIn) {
    RecordingPhone phone;
    phone.GiveObject("Activity.getApplicationContext", "Context");
    phone.Give("Keyboardplugin.OpenKeyBoard", "toggled");
    MakeBox<KeyBoard>();
    Lua("box:OpenKeyBoard(); box:CloseKeyBoard()");
    // Opening and closing make the same call, so two are expected.
    EXPECT_THAT(phone.TakeCalls(), ::testing::Contains("Keyboardplugin.OpenKeyBoard(<Context>)").Times(2));
    EXPECT_EQ(log.Count("toggled"), 2);
}

TEST_F(ChatInputTest, WideCharactersOfANameCountDouble) {
    // The limit is 5. "一二ab" gives 2 + 2 + 1, so b is cut. What counts double depends on the type:
    // é does for GB and UTF8 but not for Unicode. An undefined type yields an empty name.
    const std::tuple<SplitType, const char*, const char*> cases[] = {
        {SplitType::ASCII, "abcdefg", "abcde"}, {SplitType::ASCII, "一二ab", "一二a"},
        {SplitType::ASCII, "????", "??"},       {SplitType::ASCII, "ab😀", "ab"},
        {SplitType::GB, "???éé", "???é"},       {SplitType::Unicode, "ééé一一", "ééé一"},
        {SplitType::UTF8, "aéééé", "aéé"},      {static_cast<SplitType>(5), "a", ""},
    };
    for (const auto& [type, name, cut] : cases) EXPECT_EQ(CutName(name, 5, type), cut);
    // Two é fit (1 + 2 + 2 = 5); the third is examined, and logged, before it is refused.
    EXPECT_EQ(log.Count("[aéééé]11000011  10101001  "), 3);
    EXPECT_EQ(log.Count("字节数=1"), 1);

    SceneObject& object = MakeRect("name", canvas, {0, 0, 500, 60});
    auto& field = object.AddComponent<InputField>();
    object.AddComponent<CheckNameLengthScript>().input = field;
    Step();
    field.ActivateInputField();
    // This is 5 * 2 + 5 = 15 wide and is cut to 14, so the f that follows finds no room.
    Type("一二三四五abcde");
    Type("f");
    EXPECT_EQ(field.GetText(), "一二三四五abcd");
}

}  // namespace
}  // namespace torvane

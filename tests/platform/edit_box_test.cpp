#include "engine/canvas/canvas.h"
#include "engine/canvas/input_field.h"
#include "platform/bridge_test.h"
#include "platform/native_edit_box.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

class EditBoxTest : public WithUi<BridgeTest> {
protected:
    // An input field from (100, 200) to (500, 260) on a screen 1080 high, at 1.5 pixels to a unit. Scripts have its box
    // as `box`, and spy on its events.
    void MakeBox(std::string_view settings = "") {
        Screen::Resize(1920, 1080);
        auto& canvas = MakeCanvas().GetSceneObject();
        canvas.AddComponent<CanvasScaler>().SetReferenceResolution({1280, 720});
        object = SceneObject::Create("Input", &canvas.GetTransform());
        object->SetActive(false);
        object->AddComponent<Image>();
        auto& rect = object->GetRectTransform();
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 0});
        rect.SetOffsetMin(Vector2(100.25f, 199.75f) / 1.5f);
        rect.SetOffsetMax(Vector2(500.25f, 259.75f) / 1.5f);

        label = CreateStretched("label", rect).AddComponent<Text>();
        label->SetFontSize(21);
        label->SetColor({1, 0, 0, 1});
        label->SetAlignment(TextAnchor::MiddleLeft);
        hint = CreateStretched("hint", rect).AddComponent<Text>();
        hint->SetText("请输入");
        field = object->AddComponent<InputField>();
        field->SetTextComponent(label.Get());
        field->SetPlaceholder(hint.Get());
        field->SetCharacterLimit(12);
        field->SetKeyboardType(KeyboardType::NumberPad);

        SetGlobal("box", object->AddComponent<NativeEditBox>());
        Lua(settings);
        Lua("for _, event in ipairs {'OnTextChanged', 'OnSubmit', 'OnGotFocus', 'OnDidEnd', 'OnTapOutside'} do"
            "    box[event]:AddListener(spy(event)) end");
        object->SetActive(true);
        Step(2);
    }

    Ref<SceneObject> object;
    Ref<InputField> field;
    Ref<Text> label, hint;
};

TEST_F(EditBoxTest, NativeFieldIsSetUpOverTheLabelAndFollowsIt) {
    MakeBox("box.returnButtonType = Host.ReturnButtonType.Send; box.text = 'abc'; box:SelectRange(0, 1)");
    EXPECT_EQ(
        ReplaceAll(Calls(), "NativeEditBox.", ""),
        R"(<init>() Init("InputNEB1", false) SetPlacement(100, 820, 500, 880) SetFontSize(32) )"
        R"(SetFontColor(1f, 0f, 0f, 1f) SetPlaceholder("请输入", 1f, 1f, 1f, 1f) SetTextAlignment(3) SetInputType(0) )"
        R"(SetKeyboardType(4) SetReturnButtonType(4) SetCharacterLimit(12) SetText("abc"))");
    EXPECT_FALSE(label->Enabled() || field->Enabled() || field->Interactable() || hint->GetSceneObject().ActiveSelf());

    auto& rect = object->GetRectTransform();
    rect.SetAnchoredPosition(rect.AnchoredPosition() + Vector2(100, 0));
    Step(3);
    EXPECT_EQ(Calls(), "NativeEditBox.SetPlacement(250, 820, 650, 880)");
    rect.SetSizeDelta(rect.SizeDelta() + Vector2(0, 40));
    Step(3);
    EXPECT_EQ(Calls(), "NativeEditBox.SetPlacement(250, 790, 650, 910)");

    EXPECT_EQ(Calls("box:SetText('x'); box:SelectRange(0, 1); box:ActivateInputField()"),
              R"(NativeEditBox.SetText("x") NativeEditBox.SelectRange(0, 1) NativeEditBox.SetFocus(true))");
    Destroy(object.Get());
    Step();
    EXPECT_EQ(Calls(), "NativeEditBox.Destroy()");
}

TEST_F(EditBoxTest, OnDemandFieldLastsFromAClickToTheEndOfEditing) {
    MakeBox("box.switchBetweenNativeAndPloxa = true; box.selectAllOnFocus = true");
    EXPECT_EQ(Calls(), "");
    Click(*object);
    EXPECT_THAT(Calls(), testing::EndsWith("SetFocus(true)"));

    EXPECT_EQ(Deliver("InputNEB1", "Android_TextChanged", "中😀"), "OnTextChanged(中😀)");
    EXPECT_EQ(Deliver("InputNEB1", "Android_GotFocus"), "OnGotFocus()");
    Step(4);
    EXPECT_THAT(phone->TakeCalls(),
                testing::AllOf(testing::SizeIs(3), testing::Each("NativeEditBox.SelectRange(0, 3)")));
    EXPECT_EQ(Deliver("InputNEB1", "Android_SubmitPressed", "sent"), "OnSubmit(sent)");
    EXPECT_EQ(Deliver("InputNEB1", "Android_DidEnd", "last"), "OnDidEnd()");
    EXPECT_EQ(Deliver("InputNEB1", "Android_TapOutside"), "OnTapOutside()");
    EXPECT_EQ(Calls(), "NativeEditBox.Destroy()");
    EXPECT_EQ(label->GetText(), "last");
    EXPECT_TRUE(label->Enabled());

    // Disabled before the frame ends, it leaves no native field behind.
    Lua("box:ActivateInputField(); box.Enabled = false");
    Step();
    EXPECT_EQ(Calls(), "");
}

TEST_F(EditBoxTest, OffAndroidTheInputFieldRaisesEachEventOnce) {
    RestartOn(RuntimePlatform::IPhone);
    MakeBox("box.selectAllOnFocus = true; box.text = 'old'");
    object->SetActive(false);
    object->SetActive(true);
    Lua("box:ActivateInputField()");
    Step();
    Type("new");
    Input::Post(Input::KeyEvent{KeyCode::Return, true});
    Input::Post(Input::KeyEvent{KeyCode::Return, false});
    Step();
    EXPECT_EQ(Heard(), "OnGotFocus() OnTextChanged(new) OnSubmit(new) OnDidEnd() OnTapOutside()");
    EXPECT_EQ(Calls(), "");
}

TEST_F(EditBoxTest, BoxesShareOneKeyboardListenerThatRefusesBadRectangles) {
    MakeBox();
    MakeBox();
    EXPECT_EQ(object->Name(), "InputNEB2");
    const auto report = [&](const char* text) {
        Deliver("NativeEditBoxGlobalListener_1000", "FromNative_KeyboardChange", text);
        return NativeEditBox::KeyboardArea();
    };
    for (const char* text : {"0|1.5|1920|400|extra", "1|2|3", "1|2|3|x"})
        EXPECT_EQ(report(text), (Rect{0, 1.5f, 1920, 400}));
    EXPECT_EQ(log.TakeErrors("FormatException"), 2);
    EXPECT_EQ(Show("Host.NativeEditBox.KeyboardArea.height"), "400.0");
    EXPECT_EQ(report(""), Rect());
}

}  // namespace
}  // namespace torvane

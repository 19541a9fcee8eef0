/*
 * Keeps an engine input field and the phone's own text field in step behind one set of events.
 * With the Android layer present, enabling the box or clicking it starts CreateNative, which
 * builds the native field at the end of the frame and hides the engine's texts; what is typed
 * comes back through Receive and is written into the input field. Without that layer,
 * FollowInputField and Update raise the same events from the engine's field. The member editBox is
 * empty while there is no native field, and the calls meant for one depend on it.
 */
#include "platform/native_edit_box.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text.h"
#include "engine/canvas/input_field.h"
#include "engine/native/java.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "platform/android_layer.h"
#include "platform/relay.h"

namespace torvane {
namespace {

// Shared by all boxes: the object that hears of the keyboard, the number for the next box's name,
// and the last keyboard rectangle.
struct Boxes {
    Ref<SceneObject> globalListener;
    int uniqueId = 1;
    Rect keyboard;
};

// Towards zero. A box may be scrolled or scaled to anywhere, and a cast from beyond an int's range is undefined.
int ToPixels(float value) { return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -1e9f, 1e9f)); }

Text& LabelOf(Graphic* graphic) {
    auto* label = dynamic_cast<Text*>(graphic);
    // A missing graphic ends here as well, since casting a null pointer gives null.
    if (!label) throw InvalidOperationException("A NativeEditBox's input field needs a label and a placeholder label.");
    return *label;
}

}  // namespace

bool NativeEditBoxGlobalListener::Receive(std::string_view member, const std::string& text) {
    if (member != "FromNative_KeyboardChange") return false;
    // An empty message counts as a rectangle of zeros. Parts beyond the fourth are ignored.
    const auto parts = Split(text.empty() ? std::string_view("0|0|0|0") : text, "|");
    if (parts.size() < 4) throw FormatException("A keyboard rectangle has four numbers.");
    // All four numbers are read before the assignment, so a bad one throws and leaves the former
    // rectangle in place.
    Slot<Boxes>().keyboard = {ReadMessageNumber(parts[0]), ReadMessageNumber(parts[1]), ReadMessageNumber(parts[2]),
                              ReadMessageNumber(parts[3])};
    return true;
}

Rect NativeEditBox::KeyboardArea() { return Slot<Boxes>().keyboard; }

void NativeEditBox::Describe(Fields& fields) {
    fields("returnButtonType", returnButtonType, {"Default", "Go", "Next", "Search", "Send", "Done"});
    fields("showClearButton", showClearButton);
    fields("selectAllOnFocus", selectAllOnFocus);
    fields("switchBetweenNativeAndPloxa", switchBetweenNativeAndPloxa);
}

const std::string& NativeEditBox::GetText() const { return Field().GetText(); }

void NativeEditBox::SetText(const std::string& text) {
    // The input field is written in either case, so GetText is right without a native field, and
    // SetUpNative can copy the text into one made later.
    Field().SetText(text);
    if (editBox) editBox.Call("SetText", text);
}

void NativeEditBox::SelectRange(int from, int to) {
    if (editBox) {
        editBox.Call("SelectRange", from, to);
    } else if (!AndroidLayer::IsPresent()) {
        // Reached only without the Android layer. With the layer but no native field yet, the
        // selection is dropped.
        Field().SetSelectionAnchorPosition(from);
        Field().SetSelectionFocusPosition(to);
    }
}

void NativeEditBox::SetPlacement(int left, int top, int right, int bottom) {
    // Holds until the box next moves or changes its rectangle; LateUpdate then has it laid over
    // the label again.
    if (editBox) editBox.Call("SetPlacement", left, top, right, bottom);
}

void NativeEditBox::ActivateInputField() {
    if (editBox) {
        editBox.Call("SetFocus", true);
    } else if (AndroidLayer::IsPresent()) {
        StartRoutine(CreateNative(true));
    } else {
        Field().ActivateInputField();
    }
}

void NativeEditBox::DestroyNative() {
    // Emptied first, so a second call, such as the one from OnDisable after the editing has ended,
    // does nothing.
    if (const JavaObject native = std::exchange(editBox, {})) {
        ShowEngineText(true);
        native.Call("Destroy");
    }
}

void NativeEditBox::OnPointerClick(const EventData&) {
    if (AndroidLayer::IsPresent() && !editBox) StartRoutine(CreateNative(true));
}

bool NativeEditBox::Receive(std::string_view member, const std::string& text) {
    if (member == "Android_GotFocus") {
        OnGotFocus();
        // A receiver of OnGotFocus may have disabled the box, hence the check after the event.
        if (selectAllOnFocus && IsActiveAndEnabled()) StartRoutine(KeepAllSelected());
    } else if (member == "Android_TextChanged") {
        // Written to the input field directly: the box's own SetText would send the text back to
        // the native field it came from.
        Field().SetText(text);
        OnTextChanged(text);
    } else if (member == "Android_SubmitPressed") {
        Field().SetText(text);
        OnSubmit(text);
    } else if (member == "Android_DidEnd") {
        Field().SetText(text);
        // The native field goes before the event is raised, so a receiver that calls
        // ActivateInputField gets a new field instead of focusing one about to be destroyed.
        if (switchBetweenNativeAndPloxa) DestroyNative();
        OnDidEnd();
    } else if (member == "Android_TapOutside") {
        if (switchBetweenNativeAndPloxa) DestroyNative();
        OnTapOutside();
    } else {
        return false;
    }
    return true;
}

void NativeEditBox::Awake() {
    auto& boxes = Slot<Boxes>();
    // The first box makes the listener, and a later one makes it anew if it has been destroyed.
    if (!boxes.globalListener) {
        boxes.globalListener = SceneObject::Create(std::string(NativeEditBoxGlobalListener::GlobalListenerName));
        boxes.globalListener->AddComponent<NativeEditBoxGlobalListener>();
    }
    // The running number keeps boxes of equal name apart: two called "Chat" become "ChatNEB1" and
    // "ChatNEB2". SetUpNative hands this name to the native field, so it must not change
    // afterwards.
    SetName(fmt::format("{}NEB{}", Name(), boxes.uniqueId++));
}

void NativeEditBox::OnEnable() {
    // Taken at the start, so that the first LateUpdate doesn't see a move from an old position.
    watchedPosition = GetTransform().Position();
    if (!AndroidLayer::IsPresent()) return FollowInputField();
    Field().SetInteractable(false);
    // In switching mode the native field waits for a click or for ActivateInputField.
    if (!switchBetweenNativeAndPloxa) StartRoutine(CreateNative(false));
}

void NativeEditBox::Update() {
    // A missing input field was reported when the box was enabled.
    const auto* field = GetComponent<InputField>();
    // Only a change of focus goes further. Its loss is just noted here, since onEndEdit raises the
    // closing events.
    if (!field || field->IsFocused() == isFocused) return;
    isFocused = !isFocused;
    if (!isFocused) return;
    OnGotFocus();
    if (selectAllOnFocus) SelectAll();
}

void NativeEditBox::LateUpdate() {
    const Vector3 position = GetTransform().Position();
    // Compares squared lengths, so the limit is a move of 0.00001 units. The watched position
    // stays put below it, so slow drift adds up: three steps of 0.000004 along one axis count as a
    // move.
    if (const Vector3 step = position - watchedPosition;
        step.x * step.x + step.y * step.y + step.z * step.z >= 1e-10f) {
        watchedPosition = position;
        misplaced = true;
    }
    // The mark may be cleared even if nothing is started: a routine already waiting reads the
    // corners at the end of the frame, and a new native field is placed when it is made.
    if (std::exchange(misplaced, false) && editBox && coUpdatePlacement.IsDone()) {
        coUpdatePlacement = StartRoutine(PlaceAtEndOfFrame());
    }
}

InputField& NativeEditBox::Field() const {
    auto* field = GetComponent<InputField>();
    if (!field) throw InvalidOperationException("A NativeEditBox needs an input field on its object.");
    return *field;
}

void NativeEditBox::FollowInputField() {
    InputField& field = Field();
    // Subscribes once for the life of the box; otherwise each enabling would add another set of
    // events. Field comes first, so if it throws, a later enabling can still subscribe.
    if (std::exchange(following, true)) return;
    const Ref<NativeEditBox> box = this;
    field.onValueChanged += [box](const std::string& text) {
        if (box) box->OnTextChanged(text);
    };
    field.onEndEdit += [box](const std::string& text) {
        NativeEditBox* self = box.Get();
        if (!self) return;
        // A key may go down and up again within one frame.
        if (Input::GetKey(KeyCode::Return) || Input::GetKeyDown(KeyCode::Return)) self->OnSubmit(text);
        self->OnDidEnd();
        self->OnTapOutside();
    };
}

// Counts UTF-16 units, as SelectRange does: a letter followed by an emoji from beyond the basic
// plane gives 3.
void NativeEditBox::SelectAll() { SelectRange(0, static_cast<int>(Utf16Length(GetText()))); }

void NativeEditBox::SetUpNative() {
    const InputField& field = Field();
    // Both labels are checked before the native field is made, so a missing one leaves editBox
    // empty.
    const Text& label = LabelOf(field.TextComponent());
    const Text& placeholder = LabelOf(field.Placeholder());
    const Color ink = label.GetColor(), hint = placeholder.GetColor();

    editBox = Java::New(AndroidLayer::NativeEditBox);
    editBox.Call("Init", Name(), field.GetLineType() != LineType::SingleLine);
    UpdatePlacement();
    // Rounded to the nearest pixel, with halves going to the even number by default: size 15 at
    // 1.5 pixels per unit is 22.5 and gives 22.
    editBox.Call("SetFontSize", ToPixels(std::nearbyint(label.FontSize() * label.PixelsPerUnit())));
    editBox.Call("SetFontColor", ink.r, ink.g, ink.b, ink.a);
    editBox.Call("SetPlaceholder", placeholder.GetText(), hint.r, hint.g, hint.b, hint.a);
    editBox.Call("SetTextAlignment", static_cast<int>(label.Alignment()));
    editBox.Call("SetInputType", static_cast<int>(field.GetInputType()));
    editBox.Call("SetKeyboardType", static_cast<int>(field.GetKeyboardType()));
    // Enumerations cross as plain numbers, so the order of their values matters: Search is sent as
    // 3.
    editBox.Call("SetReturnButtonType", static_cast<int>(returnButtonType));
    editBox.Call("SetCharacterLimit", field.CharacterLimit());
    editBox.Call("SetText", field.GetText());
}

void NativeEditBox::UpdatePlacement() {
    const auto corners = LabelOf(Field().TextComponent()).GetRectTransform().WorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right. The engine's y grows upwards and
    // the phone's downwards: on a screen 1920 high, corners (100, 200) and (500, 300) give left
    // 100, top 1620, right 500, bottom 1720.
    const Vector3 lowerLeft = corners[0], upperRight = corners[2];
    const auto height = static_cast<float>(Screen::Height());
    SetPlacement(ToPixels(lowerLeft.x), ToPixels(height - upperRight.y), ToPixels(upperRight.x),
                 ToPixels(height - lowerLeft.y));
}

// While the object is being destroyed, any of the three may be gone.
void NativeEditBox::ShowEngineText(bool shown) const {
    auto* field = GetComponent<InputField>();
    if (!field) return;
    if (Graphic* placeholder = field->Placeholder()) placeholder->GetSceneObject().SetActive(shown);
    if (Text* label = field->TextComponent()) label->SetEnabled(shown);
    field->SetEnabled(shown);
}

// At the end of the frame the layout has settled.
Routine NativeEditBox::CreateNative(bool focus) {
    co_await WaitForEndOfFrame();
    // The box may have been disabled during the wait, and an inactive one must not put a field on
    // the screen.
    if (!IsActiveAndEnabled()) co_return;
    // Two requests in one frame start two routines; the second finds the field made and only
    // focuses it.
    if (!editBox) {
        SetUpNative();
        // Comes after the setup, so the engine's texts stay visible if that throws.
        ShowEngineText(false);
    }
    if (focus) editBox.Call("SetFocus", true);
}

Routine NativeEditBox::PlaceAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    // If the native field has gone during the wait, SetPlacement does nothing.
    UpdatePlacement();
}

// The native field moves its caret to the tap a little after it gets the focus.
Routine NativeEditBox::KeepAllSelected() {
    SelectAll();
    // Together with the call above this selects three times: at once and in each of the next two
    // frames.
    for (int frame = 0; frame < 2; ++frame) {
        co_await NextFrame();
        SelectAll();
    }
}

}  // namespace torvane

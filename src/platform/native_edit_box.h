#pragma once

#include <string>
#include <string_view>

#include "base/action.h"
#include "engine/canvas/events.h"
#include "engine/native/messages.h"
#include "engine/native/value.h"
#include "engine/scene/component.h"

namespace torvane {

class InputField;

// The label of the soft keyboard's return key.
enum class ReturnButtonType { Default, Go, Next, Search, Send, Done };

// Goes on an input field that has a label and a placeholder label. On Android it lays the phone's own text field over
// the label, which must lie on a canvas whose units are screen pixels, and mirrors what is typed there. Elsewhere the
// input field stays in charge. The events are the same in both. Main thread only.
//
// It gives its object a name of its own, since the native field addresses its messages by name.
class NativeEditBox final : public Component, public ClickReceiver, public NativeMessageReceiver {
public:
    Action<const std::string&> OnTextChanged;
    Action<const std::string&> OnSubmit;
    Action<> OnGotFocus;
    Action<> OnDidEnd;
    Action<> OnTapOutside;

    ReturnButtonType returnButtonType = ReturnButtonType::Default;
    bool showClearButton = true;  // scenes set it, but the native field has no such button
    bool selectAllOnFocus = false;
    // Whether the native field exists only from a click until the editing ends.
    bool switchBetweenNativeAndPloxa = false;

    const std::string& GetText() const;
    void SetText(const std::string& text);
    // In UTF-16 units.
    void SelectRange(int from, int to);
    // In pixels from the screen's upper left corner.
    void SetPlacement(int left, int top, int right, int bottom);
    void ActivateInputField();
    void DestroyNative();

    // Where the soft keyboard is, as the native layer last reported it.
    static Rect KeyboardArea();
    static bool IsKeyboardSupported() { return false; }

    void OnPointerClick(const EventData& event) override;
    bool Receive(std::string_view member, const std::string& text) override;
    void Describe(Fields& fields) override;

private:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { DestroyNative(); }
    void Update() override;
    void LateUpdate() override;
    void OnRectChanged() override { misplaced = true; }

    InputField& Field() const;
    void FollowInputField();
    void SelectAll();
    void SetUpNative();
    void UpdatePlacement();
    void ShowEngineText(bool shown) const;
    Routine CreateNative(bool focus);
    Routine PlaceAtEndOfFrame();
    Routine KeepAllSelected();

    JavaObject editBox;
    RoutineHandle coUpdatePlacement;
    Vector3 watchedPosition;
    bool misplaced = false;
    bool isFocused = false;
    bool following = false;
};

// Takes the soft keyboard's rectangle from the native layer. The first box makes the one that all of them share.
class NativeEditBoxGlobalListener final : public Component, public NativeMessageReceiver {
public:
    static constexpr std::string_view GlobalListenerName = "NativeEditBoxGlobalListener_1000";

    bool Receive(std::string_view member, const std::string& text) override;
};

}  // namespace torvane

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/image.h"
#include "engine/canvas/selectable.h"
#include "engine/canvas/text.h"

namespace torvane {

enum class LineType {
    SingleLine,
    MultiLineSubmit,   // wraps; the return key ends the editing
    MultiLineNewline,  // wraps; the return key starts a line
};
enum class InputType { Standard, AutoCorrect, Password };
// Which soft keyboard a phone should offer. It does not restrict the text.
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
};

// An editable text. It fills a label with the part of the text around the caret, and edits while it is the selected
// object. Lengths and positions count UTF-16 units.
class InputField final : public Selectable, public DragReceiver {
public:
    Action<const std::string&> onValueChanged;
    // The return key, the escape key (which first brings back the text as it was) or the loss of the focus.
    Action<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    // Cuts the text to the limit and, on a single line, drops its line ends.
    void SetText(std::string_view value);

    Text* TextComponent() const { return textComponent.Get(); }
    void SetTextComponent(Text* label);
    // Shown while the text is empty.
    Graphic* Placeholder() const { return placeholder.Get(); }
    void SetPlaceholder(Graphic* graphic);

    // 0 means no limit.
    int CharacterLimit() const { return characterLimit; }
    void SetCharacterLimit(int limit);
    LineType GetLineType() const { return lineType; }
    void SetLineType(LineType type);
    InputType GetInputType() const { return inputType; }
    void SetInputType(InputType type);
    KeyboardType GetKeyboardType() const { return keyboardType; }
    void SetKeyboardType(KeyboardType type) { keyboardType = type; }

    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // The selection runs from the anchor to the focus, where the caret stands.
    int SelectionAnchorPosition() const;
    void SetSelectionAnchorPosition(int position);
    int SelectionFocusPosition() const;
    void SetSelectionFocusPosition(int position);

    void OnPointerDown(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnSelect(const EventData&) override { ActivateInputField(); }
    void OnDeselect(const EventData&) override { DeactivateInputField(); }
    void OnUpdateSelected(const EventData&) override;
    void OnSubmit(const EventData&) override;
    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    std::string Admit(std::string_view value, size_t unitsKept) const;
    void Commit(std::string value);
    void Replace(std::string_view typed);
    void Press(KeyCode key);
    void MoveCaret(size_t offset);
    int UnitsBefore(size_t offset) const;
    size_t OffsetUnder(const EventData& event) const;

    // In input_field_view.cpp.
    class Marks;
    void ShowText();
    void LayOut(size_t from, size_t to);
    void ChooseShownPart();
    void ShowMarks();
    size_t GlyphOf(size_t offset) const;
    size_t OffsetAt(Vector2 local) const;
    size_t OffsetInNextLine(int step);

    std::string text;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    LineType lineType = LineType::SingleLine;
    InputType inputType = InputType::Standard;
    KeyboardType keyboardType = KeyboardType::Default;

    bool focused = false;
    std::string textAtFocus;
    // Bytes of `text`, each at the start of a character.
    size_t anchor = 0;
    size_t caret = 0;
    size_t firstShown = 0;
    size_t endShown = 0;
    // The part of the text that was last laid out, which between calls is the part that is shown.
    std::string laidOut;
    std::vector<size_t> glyphOffsets;  // in `text`, of each glyph and of the end
    TextGenerator layout;
    Rect labelArea;
    Ref<Marks> marks;
    double caretMovedAt = 0;
    int64_t endedInFrame = -1;
    bool stale = true;
};

}  // namespace torvane

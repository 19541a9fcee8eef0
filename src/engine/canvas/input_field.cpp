/*
 * Edits UTF-8 text from the keyboard and the pointer while the field is focused. The anchor and
 * the caret are byte offsets into the text, equal when nothing is selected, whereas scripts give
 * and get positions in UTF-16 units. In each frame while the field is selected, typed text goes to
 * Replace and pressed keys go to Press. Both typed text and text set by a script pass through
 * Admit, which filters and shortens it, and then Commit, which stores it, shows it and reports a
 * change.
 */
#include "engine/canvas/input_field.h"

#include <algorithm>

#include "base/text.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 character. The end of the text counts as a start, so
// that Next can stop there.
bool StartsCharacter(std::string_view text, size_t at) { return at >= text.size() || (text[at] & 0xC0) != 0x80; }

size_t Previous(std::string_view text, size_t at) {
    // In "aé", which takes three bytes, this goes from 3 past the continuation byte at 2 and stops
    // at 1.
    while (at > 0 && !StartsCharacter(text, --at)) {
    }
    return at;
}

size_t Next(std::string_view text, size_t at) {
    while (at < text.size() && !StartsCharacter(text, ++at)) {
    }
    return at;
}

size_t OffsetOfUnit(std::string_view text, int unit) {
    return Utf16Prefix(text, static_cast<size_t>(std::max(unit, 0))).size();
}

}  // namespace

void InputField::SetText(std::string_view value) {
    std::string admitted = Admit(value, 0);
    if (admitted == text) return;
    // A caret at the end stays there, as the user expects of a field that a script corrects or fills.
    const auto keep = [&](size_t at) {
        // Other offsets keep their count of units, as the same byte might fall inside a character
        // of the new text. When "aé" becomes "éa", a caret at byte 1 is one unit in and moves to
        // byte 2.
        return at >= text.size() ? admitted.size() : OffsetOfUnit(admitted, UnitsBefore(at));
    };
    // Both are converted before Commit, because keep measures them against the old text.
    anchor = keep(anchor);
    caret = keep(caret);
    Commit(std::move(admitted));
}

// What the field takes of `value`, next to so many units that it keeps.
std::string InputField::Admit(std::string_view value, size_t unitsKept) const {
    std::string admitted = DecodeUtf8(AsBytes(value));
    // Drops control characters except tabs, and line breaks too in a single line. Without the
    // cast, bytes from 0x80 up would be negative where char is signed and be dropped as well.
    std::erase_if(admitted, [this](char c) {
        return c == '\n' ? lineType == LineType::SingleLine : c != '\t' && static_cast<unsigned char>(c) < ' ';
    });
    if (characterLimit > 0) {
        const auto limit = static_cast<size_t>(characterLimit);
        // With a limit of 10 and 8 units kept, two more fit. The inner min stops the subtraction
        // from wrapping when more is kept than the limit allows.
        admitted.resize(Utf16Prefix(admitted, limit - std::min(limit, unitsKept)).size());
    }
    return admitted;
}

void InputField::Commit(std::string value) {
    const bool changed = value != text;
    text = std::move(value);
    ShowText();
    // The new text is already stored and shown when the handler runs, and the handler gets a copy,
    // so it may call SetText itself.
    if (changed) onValueChanged(std::string(text));
}

void InputField::SetTextComponent(Text* label) {
    textComponent = label;
    ShowText();
}

void InputField::SetPlaceholder(Graphic* graphic) {
    placeholder = graphic;
    ShowText();
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit = std::max(limit, 0);
    // Admits the present text again: a limit of 3 cuts "hello" to "hel" and reports the change.
    // Zero means no limit.
    SetText(text);
}

void InputField::SetLineType(LineType type) {
    lineType = type;
    stale = true;
    SetText(text);
}

void InputField::SetInputType(InputType type) {
    inputType = type;
    ShowText();
}

void InputField::ActivateInputField() {
    if (focused || !IsInteractable()) return;
    focused = true;
    textAtFocus = text;
    MoveCaret(text.size());
    Select();
}

void InputField::DeactivateInputField() {
    // A handler of onEndEdit that calls this again returns here, so one editing is reported once.
    if (!std::exchange(focused, false)) return;
    endedInFrame = Time::FrameCount();
    ShowText();
    onEndEdit(std::string(text));
}

int InputField::UnitsBefore(size_t offset) const {
    return static_cast<int>(Utf16Length(std::string_view(text).substr(0, offset)));
}

int InputField::SelectionAnchorPosition() const { return UnitsBefore(anchor); }
int InputField::SelectionFocusPosition() const { return UnitsBefore(caret); }

void InputField::SetSelectionAnchorPosition(int position) {
    anchor = OffsetOfUnit(text, position);
    stale = true;
}

void InputField::SetSelectionFocusPosition(int position) {
    caret = OffsetOfUnit(text, position);
    stale = true;
}

void InputField::OnPointerDown(const EventData& event) {
    Selectable::OnPointerDown(event);
    // Taken before activation, which sends the caret to the end; OffsetUnder may fall back on the
    // caret's present place.
    const size_t pointed = OffsetUnder(event);
    ActivateInputField();
    if (focused) MoveCaret(pointed);
}

void InputField::OnDrag(const EventData& event) {
    if (!focused) return;
    // The anchor stays where the press put it, so the selection stretches from there to the
    // pointer.
    caret = OffsetUnder(event);
    stale = true;
}

size_t InputField::OffsetUnder(const EventData& event) const {
    if (!textComponent) return text.size();
    const auto local = ScreenPointToLocalPoint(textComponent->GetTransform(), event.position, event.pressCamera.Get());
    return local ? OffsetAt(*local) : caret;
}

void InputField::OnUpdateSelected(const EventData&) {
    if (focused && !IsInteractable()) DeactivateInputField();
    for (const Input::Event& event : Input::Events()) {
        // Asked for each event, since a key or a handler may end the editing half way; the rest of
        // the frame's input is then ignored.
        if (!focused) return;
        if (const auto* typed = std::get_if<Input::TextEvent>(&event)) Replace(typed->text);
        if (const auto* key = std::get_if<Input::KeyEvent>(&event); key && key->down) Press(key->key);
    }
}

void InputField::OnSubmit(const EventData&) {
    // The key that has just ended the editing does not start it again.
    if (endedInFrame != Time::FrameCount()) ActivateInputField();
}

// Puts `typed` in the place of the selection.
void InputField::Replace(std::string_view typed) {
    // The selection may run either way. In "hello" with the anchor at 4 and the caret at 1, typing
    // "X" erases three bytes from 1 and gives "hXo", with the caret at 2.
    const size_t from = std::min(anchor, caret);
    std::string value = std::string(text).erase(from, std::max(anchor, caret) - from);
    const std::string admitted = Admit(typed, Utf16Length(value));
    // Moved before Commit, so that a handler finds the caret behind the new text and any move it
    // makes is not overwritten.
    MoveCaret(from + admitted.size());
    Commit(value.insert(from, admitted));
}

void InputField::Press(KeyCode key) {
    const bool selection = anchor != caret;
    switch (key) {
        case KeyCode::Backspace:
        case KeyCode::Delete:
            // Without a selection, the neighbouring character becomes one for Replace to erase. At
            // either end of the text it stays empty and nothing changes.
            if (!selection) anchor = key == KeyCode::Backspace ? Previous(text, caret) : Next(text, caret);
            return Replace("");
        case KeyCode::LeftArrow:
            // With a selection, the arrow goes to its near edge and does not step a character
            // further.
            return MoveCaret(selection ? std::min(anchor, caret) : Previous(text, caret));
        case KeyCode::RightArrow:
            return MoveCaret(selection ? std::max(anchor, caret) : Next(text, caret));
        case KeyCode::UpArrow:
            return MoveCaret(OffsetInNextLine(-1));
        case KeyCode::DownArrow:
            return MoveCaret(OffsetInNextLine(1));
        case KeyCode::Home:
            return MoveCaret(0);
        case KeyCode::End:
            return MoveCaret(text.size());
        case KeyCode::Return:
            return lineType == LineType::MultiLineNewline ? Replace("\n") : DeactivateInputField();
        case KeyCode::Escape:
            // Restored before the editing ends, so that onEndEdit is given the old text.
            SetText(textAtFocus);
            return DeactivateInputField();
        default:
            return;
    }
}

void InputField::MoveCaret(size_t offset) {
    anchor = caret = offset;
    caretMovedAt = Time::UnscaledTime();
    stale = true;
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    ShowText();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Scripts are not told of an editing that ends because the application does.
    if (Engine::Current().IsStopping()) return;
    DeactivateInputField();
}

void InputField::Describe(Fields& fields) {
    Selectable::Describe(fields);
    fields("text", text);
    fields("textComponent", textComponent);
    fields("placeholder", placeholder);
    fields("characterLimit", characterLimit);
    fields("lineType", lineType, {"SingleLine", "MultiLineSubmit", "MultiLineNewline"});
    fields("inputType", inputType, {"Standard", "AutoCorrect", "Password"});
    fields("keyboardType", keyboardType,
           {"Default", "ASCIICapable", "NumbersAndPunctuation", "URL", "NumberPad", "PhonePad", "NamePhonePad",
            "EmailAddress"});
}

}  // namespace torvane

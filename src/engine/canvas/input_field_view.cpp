// What an input field shows: the part of its text that fits, the caret and the selection.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/input_field.h"
#include "engine/scene/clock.h"

namespace torvane {
namespace {

// The full period of the blink: the caret is lit for the first half and dark for the second.
constexpr double BlinkSeconds = 1;
constexpr Color SelectionColor{0.35f, 0.6f, 1, 0.4f};

// Where a caret stands before the glyph of that index, or after the last one.
struct CaretPlace {
    // Needs a layout with at least one line, since the index of the last line is taken as the
    // count less one. After the last glyph, x is that glyph's right edge, or the row's left edge
    // where the last line has no glyph of its own, as after a final line end.
    CaretPlace(const TextGenerator& layout, size_t glyph) {
        const auto glyphs = layout.Glyphs();
        line = glyph < glyphs.size() ? static_cast<size_t>(glyphs[glyph].line) : layout.Lines().size() - 1;
        const auto& row = layout.Lines()[line];
        x = glyph < glyphs.size()            ? glyphs[glyph].left
            : row.firstGlyph < glyphs.size() ? glyphs.back().right
                                             : row.left;
    }

    size_t line;
    float x;
};

}  // namespace

class InputField::Marks final : public Graphic {
public:
    void Show(std::vector<Rect> value) { Change(areas, std::move(value)); }

private:
    void OnPopulateMesh(UIMesh& mesh) override {
        for (const Rect& area : areas) mesh.Add(MakeQuad(area, {}, GetColor()));
    }

    std::vector<Rect> areas;
};

// Lays the text out again when it is marked stale or the label's rectangle has changed. The blink
// counts from the caret's last move, so a caret that has just moved is lit: after 0.3 s it shows,
// after 0.7 s it does not. A selection stays lit.
void InputField::LateUpdate() {
    if (stale || (textComponent && textComponent->GetRectTransform().GetRect() != labelArea)) ShowText();
    if (!marks) return;
    const bool lit = anchor != caret || std::fmod(Time::UnscaledTime() - caretMovedAt, BlinkSeconds) < BlinkSeconds / 2;
    marks->SetTint({1, 1, 1, lit ? 1.0f : 0.0f});
}

// Lays out twice: the whole text, to measure which part fits around the caret, then that part
// alone. The second layout must come last, because ShowMarks and OffsetAt read it as what is on
// the screen. The layout is emptied first, so that without a label or a live font ShowMarks finds
// no lines and removes the marks.
void InputField::ShowText() {
    stale = false;
    layout = {};
    if (placeholder) placeholder->SetEnabled(text.empty());
    if (textComponent) labelArea = textComponent->GetRectTransform().GetRect();
    if (textComponent && IsAlive(textComponent->GetFont())) {
        Text& label = *textComponent;
        label.SetSupportRichText(false);
        label.SetHorizontalOverflow(lineType == LineType::SingleLine ? HorizontalWrap::Overflow : HorizontalWrap::Wrap);
        LayOut(0, text.size());
        ChooseShownPart();
        LayOut(firstShown, endShown);
        label.SetText(laidOut);
    }
    ShowMarks();
}

// Fills `glyphOffsets` with the start of each character and then `to`, so a glyph's index leads
// back to a byte of the text. A two-byte character between two one-byte ones gives 0, 1, 3, 4. A
// password gets one star for a character, not for a byte, which keeps the indices the same.
void InputField::LayOut(size_t from, size_t to) {
    laidOut.clear();
    glyphOffsets.clear();
    for (std::string_view rest = std::string_view(text).substr(from, to - from); !rest.empty();) {
        const size_t offset = to - rest.size();
        TakeCharacter(rest);
        glyphOffsets.push_back(offset);
        laidOut += inputType == InputType::Password ? "*" : text.substr(offset, to - rest.size() - offset);
    }
    glyphOffsets.push_back(to);

    auto request = textComponent->GenerationRequest();
    // Lines below the label's lower edge must be generated too, or ChooseShownPart could not
    // measure them.
    request.settings.verticalWrap = VerticalWrap::Overflow;
    layout.Generate(laidOut, request);
    // Keeps one entry more than there are glyphs, so that the place after the last glyph can be
    // looked up as well.
    glyphOffsets.resize(layout.Glyphs().size() + 1);
}

// The offsets ascend, so a binary search does. Places outside the laid out part go to its nearer
// end: with offsets 4, 5, 7, byte 2 gives 0, byte 5 gives 1 and byte 9 gives 2.
size_t InputField::GlyphOf(size_t offset) const {
    const auto found = std::ranges::lower_bound(glyphOffsets, offset);
    return std::min(static_cast<size_t>(found - glyphOffsets.begin()), glyphOffsets.size() - 1);
}

// With all of the text laid out: moves the shown part as little as brings the caret into it. It moves by glyphs on a
// single line, and otherwise by lines.
void InputField::ChooseShownPart() {
    const auto glyphs = layout.Glyphs();
    const auto lines = layout.Lines();
    const bool byLines = lineType != LineType::SingleLine;
    const size_t count = byLines ? lines.size() : glyphs.size();
    const auto stepOf = [&](size_t offset) {
        return byLines ? CaretPlace(layout, GlyphOf(offset)).line : GlyphOf(offset);
    };
    const auto offsetOf = [&](size_t step) {
        return step == count ? glyphOffsets.back() : glyphOffsets[byLines ? lines[step].firstGlyph : step];
    };
    // One step counts as fitting whatever its size, so the search ends even in a label smaller
    // than a glyph or a line.
    const auto fits = [&](size_t first, size_t end) {
        if (end <= first + 1) return true;
        return byLines ? lines[first].top - lines[end - 1].bottom <= labelArea.height
                       : glyphs[end - 1].right - glyphs[first].left <= labelArea.width;
    };

    // Without the focus the text is shown from its start.
    const size_t wanted = focused ? stepOf(caret) : 0;
    // Starts from the old part, or from the caret if that is before it, then drops steps in front
    // until the caret fits, adds steps behind, and at the text's end fills spare room in front.
    // With glyphs 10 wide, a label 35 wide and the caret moved from the start to glyph 6 of 8,
    // glyphs 3 to 5 are shown.
    size_t first = std::min(stepOf(firstShown), wanted);
    size_t end = byLines ? wanted + 1 : wanted;
    while (!fits(first, end)) ++first;
    while (end < count && fits(first, end + 1)) ++end;
    while (end == count && first > 0 && fits(first - 1, end)) --first;
    firstShown = offsetOf(first);
    endShown = offsetOf(end);
}

void InputField::ShowMarks() {
    if (!focused || layout.Lines().empty()) {
        if (!marks) return;
        marks->SetEnabled(false);
        return Destroy(&std::exchange(marks, nullptr)->GetSceneObject());
    }
    if (!marks) {
        // A child of the label, made when first needed.
        marks = CreateStretched("Caret", textComponent->GetTransform()).AddComponent<Marks>();
        marks->SetRaycastTarget(false);
    }
    // The areas are in the label's space, which is measured from its pivot, so both need the same
    // one.
    marks->GetRectTransform().SetPivot(textComponent->GetRectTransform().Pivot());

    const auto across = [&](size_t line, float left, float right) {
        const auto& row = layout.Lines()[line];
        return Rect{left, row.bottom, right - left, row.top - row.bottom};
    };
    std::vector<Rect> areas;
    if (anchor == caret) {
        const CaretPlace place(layout, GlyphOf(caret));
        areas.push_back(across(place.line, place.x, place.x + 2 / textComponent->PixelsPerUnit()));
    }
    // GlyphOf cuts a selection that reaches outside the shown part to that part's ends.
    for (size_t i = GlyphOf(std::min(anchor, caret)), end = GlyphOf(std::max(anchor, caret)); i < end; ++i) {
        const auto& glyph = layout.Glyphs()[i];
        areas.push_back(across(static_cast<size_t>(glyph.line), glyph.left, glyph.right));
    }
    marks->SetColor(anchor == caret ? textComponent->GetColor() : SelectionColor);
    marks->Show(std::move(areas));
}

size_t InputField::OffsetAt(Vector2 local) const {
    const auto glyphs = layout.Glyphs();
    const auto lines = layout.Lines();
    if (lines.empty()) return text.size();
    size_t line = 0;
    while (line + 1 < lines.size() && local.y < lines[line].bottom) ++line;
    // The place after a line's last glyph belongs to the next line.
    const size_t last = line + 1 < lines.size() ? lines[line + 1].firstGlyph - 1 : glyphs.size();
    // The nearer edge of a glyph wins: for one from 10 to 20, x = 14 gives the place before it and
    // x = 16 the place after.
    size_t glyph = lines[line].firstGlyph;
    while (glyph < last && local.x > (glyphs[glyph].left + glyphs[glyph].right) / 2) ++glyph;
    return glyphOffsets[glyph];
}

// The place straight above (-1) or below (1) the caret; beyond the first or last line, that end of the text.
size_t InputField::OffsetInNextLine(int step) {
    const size_t beyond = step < 0 ? 0 : text.size();
    if (!textComponent || !IsAlive(textComponent->GetFont())) return beyond;
    // The neighbouring line may lie outside the shown part, so the whole text is laid out. That
    // layout stays in place until ShowText runs again.
    LayOut(0, text.size());
    const CaretPlace place(layout, GlyphOf(caret));
    const auto line = static_cast<ptrdiff_t>(place.line) + step;
    if (line < 0 || line >= std::ssize(layout.Lines())) return beyond;
    return OffsetAt({place.x, layout.Lines()[static_cast<size_t>(line)].top - 0.5f});
}

}  // namespace torvane

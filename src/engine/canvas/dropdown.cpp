/*
 * Keeps a chosen index among a list of texts, and builds the open list from scratch each time it
 * is shown. Show puts a clear cover over the whole canvas, with a masked viewport, a scrolled
 * content and one button per option on it; a click on the cover or on a row ends in Hide, which
 * destroys the whole tree. Choices pass through SetValue, which updates the caption before it
 * tells listeners.
 */
#include "engine/canvas/dropdown.h"

#include <algorithm>

#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/scroll_view.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Makes the rectangle as wide as its parent and hangs it `below` the parent's top.
void Hang(RectTransform& rect, float below, float height) {
    // Counts on the upper anchor being at the parent's top right corner, as CreateStretched leaves
    // it. A row with index 2 and height 30 gets `below` 60.
    rect.SetAnchorMin({0, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, height});
    rect.SetAnchoredPosition({0, -below});
}

}  // namespace

// Closes the list first, as its rows hold indices into the old options. Setting the value again
// fits it to the new ones: 4 becomes 2 when three are left, and listeners are told.
void Dropdown::SetOptions(std::vector<std::string> texts) {
    Hide();
    options = std::move(texts);
    SetValue(value);
}

void Dropdown::SetValue(int index) {
    // The lower bound is applied last, so that no options give 0 and not -1.
    index = std::max(std::min(index, static_cast<int>(options.size()) - 1), 0);
    const bool changed = std::exchange(value, index) != index;
    ShowCaption();
    if (changed) onValueChanged(index);
}

void Dropdown::SetCaptionText(Text* label) {
    captionText = label;
    ShowCaption();
}

void Dropdown::Show() {
    const Canvas* canvas = Canvas::Of(GetTransform());
    if (list || !canvas || options.empty() || !IsInteractable()) return;

    SceneObject& cover = CreateStretched("DropdownList", canvas->GetTransform());
    list = cover;
    cover.AddComponent<Image>().SetColor(Color::Clear());
    // The cover is no child of the dropdown and may outlive it, hence the checked reference.
    cover.AddComponent<Button>().onClick += [self = Ref(this)] {
        if (self) self->Hide();
    };

    // The list opens towards the side that has room for it, or else has more.
    const RectTransform& whole = cover.GetRectTransform();
    auto corners = GetRectTransform().WorldCorners();
    for (Vector3& corner : corners) corner = whole.InverseTransformPoint(corner);
    const Rect box = BoundsOf(corners);
    const float wanted = box.height * static_cast<float>(options.size());
    const float below = box.y - whole.GetRect().y;
    const float above = whole.GetRect().Max().y - box.Max().y;
    // With rows of 30 and five options, 150 is wanted. Given 100 below and 200 above, the list
    // opens upwards in full; given 100 and 80, it opens downwards, 100 high, and scrolls.
    const bool down = below >= wanted || below >= above;
    const float height = std::min(wanted, down ? below : above);

    SceneObject& panel = SceneObject::Create("Viewport", &cover.GetTransform());
    RectTransform& viewport = panel.GetRectTransform();
    viewport.SetSizeDelta({box.width, height});
    viewport.SetAnchoredPosition({box.Center().x, down ? box.y - height / 2 : box.Max().y + height / 2});
    panel.AddComponent<RectMask>();
    RectTransform& content = CreateStretched("Content", viewport).GetRectTransform();
    Hang(content, 0, wanted);
    for (int index = 0; index < std::ssize(options); ++index) AddRow(content, index, box.height);
    // Brings the chosen row to the top, but not past the end: for index 4 in the case of 150
    // wanted and 100 high, the offset is 50 and not 120.
    content.SetAnchoredPosition({0, std::min(box.height * static_cast<float>(value), wanted - height)});

    auto& view = panel.AddComponent<ScrollView>();
    view.SetContent(&content);
    view.SetHorizontal(false);
    view.SetMovementType(MovementType::Clamped);
}

void Dropdown::AddRow(RectTransform& content, int index, float height) {
    SceneObject& row = CreateStretched("Item" + std::to_string(index), content);
    Hang(row.GetRectTransform(), height * static_cast<float>(index), height);
    row.AddComponent<Image>().SetColor(index == value ? chosenColor : listColor);
    row.AddComponent<Button>().onClick += [self = Ref(this), index] {
        if (!self) return;
        // Closing comes first, so listeners to the new value find the list gone and may open it
        // again.
        self->Hide();
        self->SetValue(index);
    };

    auto& label = CreateStretched("Label", row.GetTransform()).AddComponent<Text>();
    label.GetRectTransform().SetSizeDelta({-height / 2, 0});
    label.SetText(options[index]);
    label.SetAlignment(TextAnchor::MiddleLeft);
    label.SetColor(captionText ? captionText->GetColor() : Color::Black());
    if (!captionText) return;
    label.SetFont(captionText->GetFont());
    label.SetFontSize(captionText->FontSize());
}

void Dropdown::Hide() {
    SceneObject* open = std::exchange(list, nullptr).Get();
    if (!open) return;
    // An inactive object is neither drawn nor hit, so the list is out of the way however late
    // Destroy removes it.
    open->SetActive(false);
    Destroy(open);
}

void Dropdown::OnPointerClick(const EventData&) { list ? Hide() : Show(); }

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    ShowCaption();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list hangs below the canvas and not below this object, so it would otherwise stay open.
    Hide();
}

void Dropdown::ShowCaption() const {
    // Without options the value is 0, which is no valid index, and the caption is emptied.
    if (captionText) captionText->SetText(value >= 0 && value < std::ssize(options) ? options[value] : "");
}

void Dropdown::Describe(Fields& fields) {
    Selectable::Describe(fields);
    fields("options", options);
    fields("value", value);
    fields("captionText", captionText);
    fields("listColor", listColor);
    fields("chosenColor", chosenColor);
}

}  // namespace torvane

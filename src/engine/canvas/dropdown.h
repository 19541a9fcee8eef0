#pragma once

#include <string>
#include <vector>

#include "engine/canvas/selectable.h"
#include "engine/canvas/text.h"

namespace torvane {

// A choice among texts. A click opens a list over everything else on the canvas, set like the caption, with rows as
// high as the dropdown. The list is the object "DropdownList/Viewport/Content" below the canvas; its rows are "Item0"
// on.
class Dropdown final : public Selectable, public ClickReceiver {
public:
    Action<int> onValueChanged;

    const std::vector<std::string>& Options() const { return options; }
    void SetOptions(std::vector<std::string> texts);
    // The index of the chosen option. It is kept among the options.
    int Value() const { return value; }
    void SetValue(int index);
    // The label that shows the chosen option.
    Text* CaptionText() const { return captionText.Get(); }
    void SetCaptionText(Text* label);

    bool IsExpanded() const { return static_cast<bool>(list); }
    void Show();
    void Hide();

    void OnPointerClick(const EventData& event) override;
    void OnSubmit(const EventData& event) override { OnPointerClick(event); }
    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void ShowCaption() const;
    void AddRow(RectTransform& content, int index, float height);

    std::vector<std::string> options;
    int value = 0;
    Ref<Text> captionText;
    Color listColor = Color::White();
    Color chosenColor{0.85f, 0.9f, 1, 1};
    Ref<SceneObject> list;
};

}  // namespace torvane

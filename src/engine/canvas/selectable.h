#pragma once

#include "engine/canvas/events.h"
#include "engine/canvas/graphic.h"

namespace torvane {

// What the controls have in common: they can be switched off, and tint a graphic to show their state.
class Selectable : public Component, public PressReceiver, public HoverReceiver, public SelectReceiver {
public:
    struct Tints {
        Color normal = Color::White();
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};

        void Describe(Fields& fields);
    };

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    // Whether it takes input now: it is enabled, and neither it nor a canvas group above it is switched off.
    bool IsInteractable() const;

    // By default the graphic on its own object.
    Graphic* TargetGraphic() const { return targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* value);

    // Makes it the event system's selected object.
    void Select();

    void OnPointerDown(const EventData& event) override;
    void OnPointerUp(const EventData& event) override;
    void OnPointerEnter(const EventData& event) override;
    void OnPointerExit(const EventData& event) override;
    void Describe(Fields& fields) override;

protected:
    void OnAttach() override { GetRectTransform(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CanvasGroup;

    void ShowState();

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Tints tints;
    bool pointerDown = false;
    bool pointerInside = false;
};

}  // namespace torvane

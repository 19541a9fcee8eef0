#pragma once

#include <optional>

#include "engine/canvas/events.h"

namespace torvane {

enum class MovementType {
    Elastic,  // the content may be pulled past its end, and springs back
    Clamped,
};

// Moves a content rectangle behind a viewport as the user drags or turns the wheel. A `RectMask` on the viewport cuts
// it, and the pointer needs a graphic to hit.
class ScrollView final : public Component, public DragReceiver, public ScrollReceiver {
public:
    // The normalised position, once in each frame in which it changed.
    Action<Vector2> onValueChanged;

    RectTransform* Content() const { return content.Get(); }
    void SetContent(RectTransform* value) { content = value; }
    // By default its own rectangle.
    RectTransform& Viewport() const;
    void SetViewport(RectTransform* value) { viewport = value; }

    bool Horizontal() const { return horizontal; }
    void SetHorizontal(bool value) { horizontal = value; }
    bool Vertical() const { return vertical; }
    void SetVertical(bool value) { vertical = value; }
    MovementType GetMovementType() const { return movementType; }
    void SetMovementType(MovementType value) { movementType = value; }
    // Whether the content glides on after a drag.
    bool Inertia() const { return inertia; }
    void SetInertia(bool value) { inertia = value; }

    // In the content's units per second.
    Vector2 Velocity() const { return velocity; }
    void SetVelocity(Vector2 value) { velocity = value; }
    void StopMovement() { velocity = {}; }

    // From 0, which shows the content's left or lower end, to 1. Setting an axis stops its movement.
    Vector2 NormalizedPosition() const { return {Normalized(0), Normalized(1)}; }
    void SetNormalizedPosition(Vector2 value);
    float HorizontalNormalizedPosition() const { return Normalized(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
    float VerticalNormalizedPosition() const { return Normalized(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalized(1, value); }

    void OnPotentialDrag(const EventData&) override { StopMovement(); }
    void OnBeginDrag(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;
    void OnScroll(const EventData& event) override;
    void Describe(Fields& fields) override;

private:
    struct Grip {
        int pointerId;
        Vector2 pointer;  // where it and the content were when the drag began
        Vector2 content;
    };

    void OnAttach() override { GetRectTransform(); }
    void LateUpdate() override;
    void OnDisable() override;

    bool Scrolls(int axis) const { return axis == 0 ? horizontal : vertical; }
    Rect ContentBounds() const;
    Vector2 Overshoot(Vector2 position) const;
    void MoveContent(Vector2 position) const;
    void Glide(float seconds);
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of the speed that is left after a second
    float elasticity = 0.1f;          // seconds in which most of an overshoot is gone
    float scrollSensitivity = 60;     // units for a notch of the wheel

    Vector2 velocity;
    Vector2 lastPosition;
    std::optional<Vector2> reported;
    std::optional<Grip> grip;
};

}  // namespace torvane

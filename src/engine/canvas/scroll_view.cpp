/*
 * Scrolls a content rectangle by changing its anchored position, whether from a drag, the wheel, a
 * leftover velocity or a normalised position. A drag keeps a grip, the place of pointer and
 * content at its start, and computes positions from that. Overshoot measures how far a position
 * leaves the content past its ends, and the ways of moving use it to stop, stretch or spring back.
 * LateUpdate runs the time-based part: it measures the velocity during a drag, glides without one,
 * and then reports a changed position.
 */
#include "engine/canvas/scroll_view.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/canvas/ui_mesh.h"
#include "engine/render/camera.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Slower than this, in units per second, the content stands still.
constexpr float RestingSpeed = 1;

// How far the content follows a pull past its end: at first by about half, and never by a whole viewport.
float Stretch(float pull, float viewSize) {
    // The sign of the pull is kept. In a view of 100, a pull of 10 moves the content by about 4.8,
    // and one of 100 by about 33.
    return viewSize > 0 ? viewSize * pull / (std::abs(pull) + 2 * viewSize) : 0;
}

}  // namespace

RectTransform& ScrollView::Viewport() const { return viewport ? *viewport : GetRectTransform(); }

// In the viewport's space. Content that is smaller than the viewport counts as grown to its size, about its pivot.
Rect ScrollView::ContentBounds() const {
    const RectTransform& view = Viewport();
    Rect bounds;
    if (content->Parent() == &view) {
        // Exact, which a trip through the world is not for a long list.
        const Vector2 scale = content->LocalScale();
        const Vector2 min = Vector2(content->LocalPosition()) + content->GetRect().Min() * scale;
        bounds = {min.x, min.y, content->GetRect().width * scale.x, content->GetRect().height * scale.y};
    } else {
        auto corners = content->WorldCorners();
        for (Vector3& corner : corners) corner = view.InverseTransformPoint(corner);
        bounds = BoundsOf(corners);
    }
    // Zero on an axis where the content is at least as large as the view. Content 60 high in a
    // view of 100 with its pivot at the top has 40 to spare, all added below, so a short list
    // rests at the top.
    const Vector2 spare = glm::max(view.GetRect().Size() - bounds.Size(), 0.0f);
    const Vector2 min = bounds.Min() - spare * content->Pivot();
    return {min.x, min.y, bounds.width + spare.x, bounds.height + spare.y};
}

// How far the content, at that anchored position, would be past its ends.
Vector2 ScrollView::Overshoot(Vector2 position) const {
    const Rect bounds = ContentBounds();
    const Rect& view = Viewport().GetRect();
    const Vector2 shift = position - content->AnchoredPosition();
    // Positive where the content's left or lower edge has come inside the view, negative where its
    // right or upper edge has. The bounds are no smaller than the view, so taking the result off
    // the position puts the content exactly on its end. For a view from 0 to 100 and content from
    // 0 to 300, a shift of 20 gives 20 and one of -250 gives -50.
    Vector2 over =
        glm::max(bounds.Min() + shift - view.Min(), 0.0f) + glm::min(bounds.Max() + shift - view.Max(), 0.0f);
    for (const int axis : {0, 1}) {
        if (!Scrolls(axis) || std::abs(over[axis]) < 0.001f) over[axis] = 0;
    }
    return over;
}

// An axis that is switched off keeps its present position, whatever the caller asks for.
void ScrollView::MoveContent(Vector2 position) const {
    const Vector2 now = content->AnchoredPosition();
    position = {horizontal ? position.x : now.x, vertical ? position.y : now.y};
    if (position != now) content->SetAnchoredPosition(position);
}

// With content of 300 in a view of 100, 200 are hidden; a lower edge 50 below the view's gives
// 0.25. While the content is pulled past an end, the result lies outside 0 to 1. With nothing
// hidden it is 0.
float ScrollView::Normalized(int axis) const {
    if (!content) return 0;
    const Rect bounds = ContentBounds();
    const Rect& view = Viewport().GetRect();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    return hidden > 0.001f ? (view.Min()[axis] - bounds.Min()[axis]) / hidden : 0;
}

// The reverse of Normalized: moves the lower edge to `value` times the hidden length below the
// view's. It sets the position directly, so it also works on an axis that the user cannot scroll.
void ScrollView::SetNormalized(int axis, float value) {
    if (!content || !std::isfinite(value)) return;
    const Rect bounds = ContentBounds();
    const Rect& view = Viewport().GetRect();
    Vector2 position = content->AnchoredPosition();
    position[axis] += view.Min()[axis] - value * (bounds.Size()[axis] - view.Size()[axis]) - bounds.Min()[axis];
    content->SetAnchoredPosition(position);
    velocity[axis] = 0;
}

void ScrollView::SetNormalizedPosition(Vector2 value) {
    SetNormalized(0, value.x);
    SetNormalized(1, value.y);
}

void ScrollView::OnBeginDrag(const EventData& event) {
    // The viewport's space serves as the measure because it stays still while the content moves.
    const auto local = ScreenPointToLocalPoint(Viewport(), event.position, event.pressCamera.Get());
    if (!content || !local || !IsActiveAndEnabled()) return;
    grip = Grip{event.pointerId, *local, content->AnchoredPosition()};
    lastPosition = grip->content;
}

void ScrollView::OnDrag(const EventData& event) {
    const auto local = ScreenPointToLocalPoint(Viewport(), event.position, event.pressCamera.Get());
    if (!content || !local || !grip || grip->pointerId != event.pointerId) return;
    // Counted from the start of the drag, not from the last step, so the stretch does not add up
    // and the content comes back with the pointer.
    Vector2 position = grip->content + *local - grip->pointer;
    const Vector2 over = Overshoot(position);
    position -= over;
    if (movementType == MovementType::Elastic) {
        const Rect& view = Viewport().GetRect();
        position += Vector2(Stretch(over.x, view.width), Stretch(over.y, view.height));
    }
    MoveContent(position);
}

// The velocity measured during the drag is left, and Glide carries on with it.
void ScrollView::OnEndDrag(const EventData& event) {
    if (grip && grip->pointerId == event.pointerId) grip.reset();
}

void ScrollView::OnScroll(const EventData& event) {
    if (!content) return;
    // A view that moves one way only follows either way of the wheel.
    Vector2 step(-event.scrollDelta.x, -event.scrollDelta.y);
    // One notch up gives a step of -1 upwards, which becomes +1 to the right: the content's left
    // part comes into view.
    if (horizontal && !vertical) step.x -= step.y;
    const Vector2 position = content->AnchoredPosition() + step * scrollSensitivity;
    StopMovement();
    // The wheel stops at the ends even when the movement is elastic.
    MoveContent(position - Overshoot(position));
}

void ScrollView::LateUpdate() {
    if (!content) return;
    const float seconds = Time::UnscaledDeltaTime();
    // A frame of no length is passed over, since the velocity is a division by its length.
    if (seconds > 0 && !grip) Glide(seconds);
    if (seconds > 0 && grip && inertia) {
        // Smoothed over about a tenth of a second, so that a finger that stops before it lifts throws nothing.
        velocity =
            glm::mix(velocity, (content->AnchoredPosition() - lastPosition) / seconds, std::min(seconds * 10, 1.0f));
    }
    lastPosition = content->AnchoredPosition();

    const Vector2 position = NormalizedPosition();
    // The first position is stored without a call, as there is none to compare it with.
    const auto before = std::exchange(reported, position);
    if (before && *before != position) onValueChanged(position);
}

// Treats the axes apart: one past its end is pulled back by the spring, the other slows down
// freely. An elastic glide may thus run over the end and be caught by the spring in the next
// frame, with the speed it has left.
void ScrollView::Glide(float seconds) {
    Vector2 position = content->AnchoredPosition();
    const Vector2 over = Overshoot(position);
    for (const int axis : {0, 1}) {
        float& speed = velocity[axis];
        if (movementType == MovementType::Elastic && over[axis] != 0) {
            // A critically damped spring, solved exactly, so that no frame rate makes it swing.
            const float stiffness = 2 / std::max(elasticity, 0.001f);
            // With an elasticity of 0.1 the stiffness is 20: content at rest 50 past its end is
            // about 20 past it after 0.1 s.
            const float push = (speed + stiffness * over[axis]) * seconds;
            const float decay = std::exp(-stiffness * seconds);
            float left = (over[axis] + push) * decay;
            speed = (speed - stiffness * push) * decay;
            // Lands exactly on the end once it is close or would cross it; otherwise the decay
            // would go on in ever smaller steps.
            if (std::abs(left) < 0.1f || left * over[axis] < 0) left = speed = 0;
            position[axis] += left - over[axis];
        } else {
            // A power of the time, so the slowing does not depend on the frame rate: at a rate of
            // 0.135, a speed of 1000 falls to 135 in a second, in however many frames.
            speed *= inertia && Scrolls(axis) ? std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), seconds) : 0;
            if (!std::isfinite(speed) || std::abs(speed) < RestingSpeed) speed = 0;
            position[axis] += speed * seconds;
        }
    }
    if (movementType == MovementType::Clamped) {
        const Vector2 past = Overshoot(position);
        position -= past;
        // Drops the speed on an axis that hit its end and keeps the other's.
        velocity *= Vector2(past.x == 0, past.y == 0);
    }
    MoveContent(position);
}

// Without this, a grip left over from before would hold back the glide once the view is enabled
// again.
void ScrollView::OnDisable() {
    grip.reset();
    StopMovement();
}

void ScrollView::Describe(Fields& fields) {
    fields("content", content);
    fields("viewport", viewport);
    fields("horizontal", horizontal);
    fields("vertical", vertical);
    fields("movementType", movementType, {"Elastic", "Clamped"});
    fields("inertia", inertia);
    fields("decelerationRate", decelerationRate);
    fields("elasticity", elasticity);
    fields("scrollSensitivity", scrollSensitivity);
}

}  // namespace torvane

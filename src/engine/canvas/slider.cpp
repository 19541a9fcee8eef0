/*
 * Keeps a number within limits and turns it into anchors for a fill and a handle, and a pointer's
 * place back into a number. Dragging and the setters of the limits go through SetValue, which
 * rounds, limits, redraws and then reports a change. Both ways of converting must treat the
 * direction alike, or the handle would run away from the pointer.
 */
#include "engine/canvas/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"

namespace torvane {

void Slider::SetValue(float wanted) {
    if (wholeNumbers) wanted = std::round(wanted);
    // Written so that a NaN, which fails the comparison, becomes the minimum.
    wanted = wanted > minValue ? std::min(wanted, maxValue) : minValue;
    const bool changed = std::exchange(value, wanted) != wanted;
    // Needed even for an unchanged value, because a new limit moves its place on the track.
    Show();
    if (changed) onValueChanged(value);
}

float Slider::NormalizedValue() const {
    return maxValue > minValue ? std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f) : 0;
}

void Slider::SetMinValue(float limit) {
    minValue = limit;
    SetValue(value);
}

void Slider::SetMaxValue(float limit) {
    maxValue = limit;
    SetValue(value);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers = whole;
    SetValue(value);
}

void Slider::SetDirection(SliderDirection way) {
    direction = way;
    Show();
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect = rect;
    Show();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect = rect;
    Show();
}

void Slider::OnPointerDown(const EventData& event) {
    Selectable::OnPointerDown(event);
    // A press alone already brings the value to the pointer.
    OnDrag(event);
}

void Slider::OnDrag(const EventData& event) {
    if (!IsInteractable()) return;
    const RectTransform* moving = handleRect ? handleRect.Get() : fillRect.Get();
    // The track is the parent of the handle or else of the fill, as their anchors are shares of
    // that rectangle.
    const RectTransform& track = moving && moving->Parent() ? moving->Parent()->GetRectTransform() : GetRectTransform();
    const auto local = ScreenPointToLocalPoint(track, event.position, event.pressCamera.Get());
    const float length = track.GetRect().Size()[Axis()];
    if (!local || length <= 0) return;
    // May lie outside 0 to 1; SetValue limits the result. From right to left, 50 along a track of
    // 200 gives 0.25, turned into 0.75, which is 7.5 in a range of 0 to 10.
    const float share = (*local - track.GetRect().Min())[Axis()] / length;
    SetValue(std::lerp(minValue, maxValue, Reversed() ? 1 - share : share));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Show();
}

bool Slider::Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::Show() const {
    // For a share of 0.25 from right to left, the handle stands at 0.75 and the fill covers 0.75
    // to 1.
    const float at = Reversed() ? 1 - NormalizedValue() : NormalizedValue();
    const auto anchor = [this](RectTransform* rect, float from, float to) {
        if (!rect) return;
        Vector2 min(0), max(1);
        min[Axis()] = from;
        max[Axis()] = to;
        rect->SetAnchorMin(min);
        rect->SetAnchorMax(max);
    };
    anchor(fillRect.Get(), Reversed() ? at : 0, Reversed() ? 1 : at);
    anchor(handleRect.Get(), at, at);
}

void Slider::Describe(Fields& fields) {
    Selectable::Describe(fields);
    fields("value", value);
    fields("minValue", minValue);
    fields("maxValue", maxValue);
    fields("wholeNumbers", wholeNumbers);
    fields("direction", direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    fields("fillRect", fillRect);
    fields("handleRect", handleRect);
}

}  // namespace torvane

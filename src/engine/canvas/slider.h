#pragma once

#include "engine/canvas/selectable.h"

namespace torvane {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in a range, shown by anchoring a fill and a handle in their parents. Without a handle, and not interactable,
// it is a progress bar.
class Slider final : public Selectable, public DragReceiver {
public:
    Action<float> onValueChanged;

    float Value() const { return value; }
    // The value is kept in the range, and rounded if it is to be whole.
    void SetValue(float wanted);
    float NormalizedValue() const;
    float MinValue() const { return minValue; }
    void SetMinValue(float limit);
    float MaxValue() const { return maxValue; }
    void SetMaxValue(float limit);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool whole);
    SliderDirection Direction() const { return direction; }
    void SetDirection(SliderDirection way);

    RectTransform* FillRect() const { return fillRect.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* HandleRect() const { return handleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    int Axis() const { return direction < SliderDirection::BottomToTop ? 0 : 1; }
    bool Reversed() const;
    void Show() const;

    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
};

}  // namespace torvane

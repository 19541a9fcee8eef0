#pragma once

#include <vector>

#include "engine/canvas/selectable.h"

namespace torvane {

class Toggle;

// Keeps at most one of its toggles on. The user cannot switch that one off.
class ToggleGroup final : public Component {
private:
    friend class Toggle;

    std::vector<Ref<Toggle>> toggles;
};

class Toggle final : public Selectable, public ClickReceiver {
public:
    Action<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    // The graphic that shows only while the toggle is on.
    Graphic* Checkmark() const { return checkmark.Get(); }
    void SetCheckmark(Graphic* value);
    ToggleGroup* Group() const { return group.Get(); }
    void SetGroup(ToggleGroup* value);

    void OnPointerClick(const EventData&) override { Flip(); }
    void OnSubmit(const EventData&) override { Flip(); }
    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void Flip();
    void JoinGroup();
    void SwitchOthersOff();
    void ShowCheckmark() const;

    bool isOn = false;
    Ref<Graphic> checkmark;
    Ref<ToggleGroup> group;
};

}  // namespace torvane

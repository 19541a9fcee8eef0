/*
 * Keeps a toggle's state, its checkmark and the other members of its group in step. A change is
 * stored first, then shown, then passed on to the group, and only after that reported to
 * listeners. Enabling a toggle or giving it a group enrols it anew.
 */
#include "engine/canvas/toggle.h"

#include <algorithm>

#include "engine/scene/fields.h"

namespace torvane {

void Toggle::SetIsOn(bool value) {
    // Setting the present value again ends here, so listeners hear of real changes only.
    if (std::exchange(isOn, value) == value) return;
    ShowCheckmark();
    SwitchOthersOff();
    onValueChanged(value);
}

void Toggle::SetCheckmark(Graphic* value) {
    checkmark = value;
    ShowCheckmark();
}

void Toggle::SetGroup(ToggleGroup* value) {
    if (group) std::erase(group->toggles, Ref(this));
    group = value;
    JoinGroup();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowCheckmark();
    JoinGroup();
}

void Toggle::Flip() {
    if (IsInteractable() && !(isOn && group)) SetIsOn(!isOn);
}

void Toggle::JoinGroup() {
    if (!group) return;
    std::erase_if(group->toggles, [this](const Ref<Toggle>& member) { return !member || member.Get() == this; });
    group->toggles.emplace_back(this);
    SwitchOthersOff();
}

void Toggle::SwitchOthersOff() {
    if (!group) return;
    // Walks a copy and tests `isOn` each time, since a listener may regroup toggles or switch this
    // one off.
    for (const auto& other : std::vector(group->toggles)) {
        if (isOn && other && other.Get() != this) other->SetIsOn(false);
    }
}

void Toggle::ShowCheckmark() const {
    if (checkmark) checkmark->SetTint({1, 1, 1, isOn ? 1.0f : 0.0f});
}

void Toggle::Describe(Fields& fields) {
    Selectable::Describe(fields);
    fields("isOn", isOn);
    fields("checkmark", checkmark);
    fields("group", group);
}

}  // namespace torvane

#pragma once

#include "engine/canvas/selectable.h"

namespace torvane {

class Button : public Selectable, public ClickReceiver {
public:
    // A click, or the return key while it is selected.
    Action<> onClick;

    void OnPointerClick(const EventData&) override { Press(); }
    void OnSubmit(const EventData&) override { Press(); }

private:
    void Press() const {
        if (IsInteractable()) onClick();
    }
};

}  // namespace torvane

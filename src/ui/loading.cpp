#include "ui/loading.h"

#include "engine/scene/engine.h"

namespace torvane::Loading {

void SetTitleAndProgress(std::string title, float progress) {
    Slot<Status>().title = std::move(title);
    SetProgressValue(progress);
}

void SetProgressValue(float progress) {
    Slot<Status>().shown = true;
    Slot<Status>().progress = progress;
}

void SetVersion(std::string text) { Slot<Status>().version = std::move(text); }

void Hide() {
    SetTitleAndProgress("", 0);
    Slot<Status>().shown = false;
}

const Status& Current() { return Slot<Status>(); }

}  // namespace torvane::Loading

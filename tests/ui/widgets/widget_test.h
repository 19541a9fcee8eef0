/*
 * Starts the scripted UI host with the UI and widget bindings, on Desktop unless a derived fixture
 * chooses another platform.
 */
#pragma once

#include "support/host/host_test.h"
#include "support/ui/scripted_ui.h"
#include "ui/bindings.h"
#include "ui/widgets/bindings.h"

namespace torvane {

class WidgetTest : public WithScriptedUi<HostTest> {
protected:
    explicit WidgetTest(RuntimePlatform platform = RuntimePlatform::Desktop)
        : WithScriptedUi({BindUi, BindWidgets}, platform) {}
};

}  // namespace torvane

/*
 * While `sw` is on, adds up the time for which button 0 is held and the pointer rests, and calls a
 * Lua handler whenever the sum passes one second; the component that started last is kept in a
 * shared slot.
 */
#include "ui/widgets/long_press.h"

#include "binding/marshal.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"

namespace torvane {
namespace {

constexpr float HoldSeconds = 1;

struct LastStarted {
    Ref<CilckEventHelper> _instance;
};

}  // namespace

CilckEventHelper* CilckEventHelper::GetInstance() { return Slot<LastStarted>()._instance.Get(); }

void CilckEventHelper::Start() {
    Slot<LastStarted>()._instance = this;
    lastPointer = Input::MousePosition();
}

void CilckEventHelper::Update() {
    const bool moved = std::exchange(lastPointer, Input::MousePosition()) != Input::MousePosition();
    if (!sw || !Input::GetMouseButton(0)) {
        if (!Input::GetMouseButtonDown(0)) time = 0;
        return;
    }
    time = moved ? 0 : time + Time::DeltaTime();
    if (time <= HoldSeconds) return;
    // Reset before the call, so that a handler that fails is not called again in the next frame.
    time = 0;
    luaHandler();
}

void CilckEventHelper::Describe(Fields& fields) {
    fields("sw", sw);
    fields("news", news);
}

}  // namespace torvane

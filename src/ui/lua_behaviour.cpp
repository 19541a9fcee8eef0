/*
 * Passes a component's life events and clicks to Lua methods called under its `Name()`, and ties
 * Lua functions to buttons. Each tie is a `ClickBinding` in `buttons`, keyed by the object's
 * instance ID. Erasing the entry is enough to unhook it, because the binding's destructor takes
 * its listener off the button.
 */
#include "ui/lua_behaviour.h"

#include "base/log.h"
#include "engine/canvas/button.h"
#include "lua/lua_manager.h"
#include "ui/util_memory.h"

namespace torvane {

struct LuaBehaviour::ClickBinding {
    ~ClickBinding() {
        if (button) button->onClick -= listener;
    }

    Ref<Button> button;
    Action<> listener;
    LuaFunctionHandle function;
    LuaCallbackLifetime::Registration registration;
};

LuaBehaviour::LuaBehaviour() = default;
LuaBehaviour::~LuaBehaviour() = default;

void LuaBehaviour::Awake() { Util::CallMethodNoReturn(Name(), "Awake", GetSceneObject()); }
void LuaBehaviour::Start() { Util::CallMethodNoReturn(Name(), "Start"); }
void LuaBehaviour::OnClick() { Util::CallMethodNoReturn(Name(), "OnClick"); }
void LuaBehaviour::OnClickEvent(SceneObject* object) { Util::CallMethodNoReturn(Name(), "OnClick", object); }

void LuaBehaviour::AddClick(Ref<SceneObject> object, LuaFunctionHandle function) {
    // A null object or function is ignored, but an object without a `Button` throws.
    if (!object || !function) return;
    const Ref<Button> button = object->GetComponent<Button>();
    if (!button) throw ArgumentException("Click target requires a Button");
    const LuaManager* host = LuaManager::Instance();
    if (!host) throw InvalidOperationException("Lua button requires an active VM owner");

    const int key = object->GetInstanceID();
    const auto binding = std::make_shared<ClickBinding>();
    binding->button = button;
    binding->function = std::move(function);
    // The first function lets the callback lifetime drop the binding; the second tells that it is
    // dead once this component or the button is gone.
    binding->registration = host->CallbackLifetime().Register([this, key] { buttons.erase(key); },
                                                              [self = Ref(this), button] { return !self || !button; });
    // A click that is under way still reaches a listener that was taken off meanwhile, hence the weak pointer.
    binding->listener = [weak = std::weak_ptr(binding), object] {
        const LuaFunctionHandle current = weak.expired() ? nullptr : weak.lock()->function;
        if (object) current(object);
    };
    // If the object already had a binding, this destroys it and so takes its listener off: a
    // second `AddClick` replaces the first, and one click does not call both.
    buttons[key] = binding;
    button->onClick += binding->listener;
}

void LuaBehaviour::RemoveClick(Ref<SceneObject> object) {
    if (object) buttons.erase(object->GetInstanceID());
}

void LuaBehaviour::ClearClick() { buttons.clear(); }

void LuaBehaviour::OnDestroy() {
    ClearClick();
    Util::ClearMemory();
    Log::Info("~" + Name() + " was destroy!");
}

}  // namespace torvane

#include "ui/bindings.h"

#include "binding/surface.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "ui/camera_manager.h"
#include "ui/event_trigger_listener.h"
#include "ui/load_data_behaviour.h"
#include "ui/loading.h"
#include "ui/local_data.h"
#include "ui/lua_behaviour.h"
#include "ui/screen_adaptation.h"
#include "ui/tips.h"
#include "ui/value_listeners.h"
#include "ui/widgets/drag.h"
#include "ui/widgets/page_view.h"

namespace torvane {
namespace {

using Event = EventTriggerListener::Event;

// What scripts call an event's action, its Lua function and the member that raises it.
struct EventNames {
    Event event;
    const char* action;
    const char* function;
    const char* entry;
};

constexpr EventNames ListenerEvents[] = {
    {Event::Click, "onClick", "onLuaClick", "OnPointerClick"},
    {Event::Down, "onDown", "onLuaDown", "OnPointerDown"},
    {Event::Up, "onUp", "onLuaUp", "OnPointerUp"},
    {Event::DragBegin, "onDragBeginHandler", "onLuaDragBeginHandler", "OnBeginDrag"},
    {Event::DragEnd, "onDragEndHandler", "onLuaDragEndHandler", "OnEndDrag"},
    {Event::Drag, "onDragHandler", nullptr, "OnDrag"},
    {Event::Enter, "onEnter", nullptr, "OnPointerEnter"},
    {Event::Exit, "onExit", nullptr, "OnPointerExit"},
    {Event::Select, "onSelect", nullptr, "OnSelect"},
    {Event::UpdateSelect, "onUpdateSelect", nullptr, "OnUpdateSelected"},
    {Event::Scroll, "onScroll", nullptr, "OnScroll"},
    {Event::Submit, "onSubmitHandler", nullptr, "OnSubmit"},
};

template <class T>
T* GetOrAdd(SceneObject* object) {
    return object ? &object->GetOrAddComponent<T>() : nullptr;
}

void BindEventTriggerListener(const ScriptSurface::Space& host) {
    using Listener = EventTriggerListener;
    auto listener = host.Class<Listener, EventTrigger>("EventTriggerListener");
    listener.Static("Get", &GetOrAdd<Listener>, {"object"})
        .Field("HoldClickSecond", &Listener::HoldClickSecond)
        .Method("SetHoldSecond", &Listener::SetHoldSecond, {"seconds"});

    // The properties of a destroyed listener read as empty, so their getters take a handle.
    for (const EventNames& names : ListenerEvents) {
        const Event event = names.event;
        listener.Method(names.entry, [event](Listener& self, const LuaValue& /*record*/) { self.Raise(event); },
                        {"record"});
        listener.Property(
            names.action, [event](Ref<Listener> self) { return self ? self->GetAction(event) : nullptr; },
            [event](Listener& self, Listener::ObjectAction action) { self.SetAction(event, std::move(action)); });
        if (!names.function) continue;
        listener.Property(
            names.function, [event](Ref<Listener> self) { return self ? self->GetFunction(event) : nullptr; },
            [event](Listener& self, LuaFunctionHandle function) { self.SetFunction(event, std::move(function)); });
    }
}

void BindValueListeners(const ScriptSurface::Space& host) {
    host.Class<InputFieldEventListener, Component>("InputFieldEventListener")
        .Field("OnValueChangedHandler", &InputFieldEventListener::OnValueChangedHandler)
        .Field("OnEndEditHandler", &InputFieldEventListener::OnEndEditHandler);
    host.Class<ButtonEventListener, Component>("ButtonEventListener")
        .Field("OnClickHandler", &ButtonEventListener::OnClickHandler)
        .Field("OnReturnGoHandler", &ButtonEventListener::OnReturnGoHandler);
    host.Class<ScrollRectEventListener, Component>("ScrollRectEventListener")
        .Field("OnValueChangedHandler", &ScrollRectEventListener::OnValueChangedHandler);
    host.Class<DropdownEventListener, Component>("DropdownEventListener")
        .Field("OnValueChangedHandler", &DropdownEventListener::OnValueChangedHandler);
    host.Class<SliderEventListener, Component>("SliderEventListener")
        .Field("LuaCallBack", &SliderEventListener::LuaCallBack);

    host.Statics("InputFieldEventTriggerListener").Static("Get", &GetOrAdd<InputFieldEventListener>, {"object"});
    host.Statics("ButtonEventTriggerListener").Static("Get", &GetOrAdd<ButtonEventListener>, {"object"});
    host.Statics("ScrollRectEventTriggerListener").Static("Get", &GetOrAdd<ScrollRectEventListener>, {"object"});
    host.Statics("DropdownEventTriggerListener").Static("Get", &GetOrAdd<DropdownEventListener>, {"object"});
    host.Statics("SliderEventTriggerListener").Static("Get", &GetOrAdd<SliderEventListener>, {"object"});
    host.Statics("DragEventTriggerListener").Static("Get", &GetOrAdd<DragListener>, {"object"});
    host.Statics("PageViewEventTriggerListener").Static("Get", &GetOrAdd<PageView>, {"object"});
    host.Statics("CanvasGroupAdd").Static("Get", &GetOrAdd<CanvasGroup>, {"object"});
}

void BindPanels(const ScriptSurface::Space& host) {
    host.Statics("Loading")
        .Static("Init", &Loading::Init, {"container"})
        .Static("SetTitleAndProgress", &Loading::SetTitleAndProgress, {"title", "progress"})
        .Static("SetProgressValue", &Loading::SetProgressValue, {"progress"})
        .Static("SetVersion", &Loading::SetVersion, {"text"})
        .Static("Hide", &Loading::Hide);
    host.Statics("UpdateTip")
        .Static("Init", &UpdateTip::Init, {"container"})
        .Static("Tip", &UpdateTip::Tip, {"tip", "sureHandler", "cancelHandler"})
        .Static("TipNet", &UpdateTip::TipNet, {"tip", "sureHandler"})
        .Static("Hide", &UpdateTip::Hide);
    host.Statics("ConnectTip")
        .Static("Init", &ConnectTip::Init, {"container"})
        .Static("TipNet", &ConnectTip::TipNet, {"sureHandler"})
        .Static("Hide", &ConnectTip::Hide);
    host.Statics("Version")
        .Static("Init", &Version::Init, {"container"})
        .Static("ShowVersion", &Version::ShowVersion, {"number"})
        .Static("ShowVersion", [](int64_t number) { Version::ShowVersion(std::to_string(number)); }, {"number"});
    host.Statics("LocalDataManager")
        .Static("SaveLastLoginAccount", &LocalDataManager::SaveLastLoginAccount, {"account"})
        .Static("GetLastAccount", &LocalDataManager::GetLastAccount);
}

void BindCameraManager(const ScriptSurface::Space& host) {
    host.Class<CameraManager>("CameraManager")
        .StaticProperty("Instance", [] { return Unowned(CameraManager::Instance()); })
        .ReadOnlyField("UICamera", &CameraManager::UICamera)
        .ReadOnlyField("LobbyUIRoot", &CameraManager::LobbyUIRoot)
        .ReadOnlyField("LobbyCenUIRoot", &CameraManager::LobbyCenUIRoot)
        .ReadOnlyField("LobbyUICamera", &CameraManager::LobbyUICamera)
        .ReadOnlyField("LobbyCenUICamera", &CameraManager::LobbyCenUICamera)
        .ReadOnlyField("LobbyUICameraTransform", &CameraManager::LobbyUICameraTransform)
        .ReadOnlyField("Alert1", &CameraManager::Alert1)
        .ReadOnlyField("Alert2", &CameraManager::Alert2)
        .ReadOnlyField("Alert3", &CameraManager::Alert3)
        .ReadOnlyField("BottomCanvas", &CameraManager::BottomCanvas)
        .ReadOnlyField("CenterCanvas", &CameraManager::CenterCanvas)
        .ReadOnlyField("LobbyUIRootTransform", &CameraManager::CenterCanvas)
        .ReadOnlyField("TopCamera", &CameraManager::TopCamera)
        .ReadOnlyField("TopCanvas", &CameraManager::TopCanvas)
        .ReadOnlyField("TopCanvasCamera", &CameraManager::TopCanvasCamera)
        .ReadOnlyField("TopCanvasTransform", &CameraManager::TopCanvasTransform)
        .ReadOnlyField("TopCameraTransform", &CameraManager::TopCameraTransform)
        .ReadOnlyField("TopContainer", &CameraManager::TopContainer)
        .Property("IsShow", &CameraManager::IsShow)
        .Method("ShowOrHideLobbyUIRoot", &CameraManager::ShowOrHideLobbyUIRoot, {"flag"})
        .Method("ShowOrHideLobbyUICamera", &CameraManager::ShowOrHideLobbyUICamera, {"flag"})
        .Method("ShowOrHideLobby", &CameraManager::ShowOrHideLobby, {"flag"})
        .Method("FirstToLandscapeleft", &CameraManager::FirstToLandscapeleft)
        .Method("ScreenOrientationLandscapeLeft", &CameraManager::ScreenOrientationLandscapeLeft)
        .Method("ScreenOrientationPortrait", &CameraManager::ScreenOrientationPortrait);
}

}  // namespace

void BindUi(ScriptSurface& surface) {
    const auto host = surface.Host();
    BindEventTriggerListener(host);
    BindValueListeners(host);
    BindPanels(host);
    BindCameraManager(host);
    BindUiUtil(surface);

    host.Class<LuaBehaviour, Component>("LuaBehaviour")
        .Method("AddClick", &LuaBehaviour::AddClick, {"object", "function"})
        .Method("RemoveClick", &LuaBehaviour::RemoveClick, {"object"})
        .Method("ClearClick", &LuaBehaviour::ClearClick)
        .Method("OnClick", &LuaBehaviour::OnClick)
        .Method("OnClickEvent", &LuaBehaviour::OnClickEvent, {"object"});
    host.Class<CheckSwitchScreen, Component>("CheckSwitchScreen").Field("OffsetX", &CheckSwitchScreen::OffsetX);
    host.Statics("SafeAreaUtils").Static("Get", &SafeAreaUtils::Get);
}

void RegisterUiComponents(ComponentCatalog& catalog) {
    catalog.Add<LuaBehaviour>("LuaBehaviour")
        .Add<LoadDataBehaviour>("LoadDataBehaviour")
        .Add<EventTriggerListener>("EventTriggerListener")
        .Add<InputFieldEventListener>("InputFieldEventListener")
        .Add<ButtonEventListener>("ButtonEventListener")
        .Add<ScrollRectEventListener>("ScrollRectEventListener")
        .Add<DropdownEventListener>("DropdownEventListener")
        .Add<SliderEventListener>("SliderEventListener")
        .Add<CheckSwitchScreen>("CheckSwitchScreen")
        .Add<ScreenAdaptation>("ScreenAdaptation")
        .Add<SafeAreaPanel>("SafeAreaPanel")
        .Add<IphoneX>("IphoneX")
        .Add<CameraUtil>("CameraUtil")
        .Add<chat_KeepW>("chat_KeepW")
        .Add<chat_changeWH>("chat_changeWH");
}

}  // namespace torvane

/*
 * Keeps the state of both dialogs in engine slots and drives them through the shared `Dialog`
 * part. `Init` ties a slot to its panel and hides it, `TipNet` stores the action and shows the
 * panel, and the button calls the `OnSureHandler` that hides it and runs the stored action. Panels
 * are optional: the slots work without them, and only the drawing is left out.
 */
#include "ui/tips.h"

#include "base/log.h"
#include "engine/canvas/text.h"
#include "engine/scene/engine.h"
#include "ui/event_trigger_listener.h"
#include "ui/loading.h"
#include "ui/util_fonts.h"
#include "ui/util_scene.h"

namespace torvane {
namespace {

struct Dialog {
    void Bind(Transform& root, void (*confirm)()) {
        SceneObject& sureBtn = RequirePart<Transform>(root, "container/sureBtn").GetSceneObject();
        EventTriggerListener::Get(sureBtn).SetAction(EventTriggerListener::Event::Click,
                                                     [confirm](SceneObject&) { confirm(); });
        // Set last, so a panel without its button raises before this line replaces the container.
        container = root.GetSceneObject();
    }

    void SetShown(bool shown) const {
        // This lets a tip be raised and confirmed where `Init` never ran.
        if (!container) return;
        // The scripts add their screens to the same layer, and would otherwise cover it.
        if (shown) container->GetTransform().SetAsLastSibling();
        container->SetActive(shown);
    }

    Ref<SceneObject> container;
    Action<> OnSureCallBack;
};

struct UpdateDialog : Dialog {
    Ref<Text> text;
    std::optional<std::string> message;
    Action<> OnCancelcallBack;
};

struct ConnectDialog : Dialog {};

}  // namespace

void UpdateTip::Init(Transform& container) {
    UpdateDialog& dialog = Slot<UpdateDialog>();
    // Set on every platform, so that `Hide` below can also put the panel away where it is not
    // bound. There `text` stays empty, and `TipNet` therefore never shows the panel.
    dialog.container = container.GetSceneObject();
    if (Application::IsMobilePlatform()) {
        dialog.text = RequirePart<Text>(container, "Text");
        dialog.Bind(container, OnSureHandler);
    }
    Hide();
}

void UpdateTip::TipNet(std::string tip, Action<> sureHandler) {
    UpdateDialog& dialog = Slot<UpdateDialog>();
    dialog.OnSureCallBack = std::move(sureHandler);
    // Copied, because `tip` is still needed for the log and is moved into the label at the end.
    dialog.message = tip;
    // What stops a start must be found in the log too, also where no panel shows it.
    Log::Warning("[UpdateTip] " + tip);
    if (dialog.text) {
        Util::ApplyRuntimeChineseFont(dialog.text.Get());
        dialog.text->SetText(std::move(tip));
        dialog.SetShown(true);
    }
    // Called whether or not a panel was shown, after the message and the action are in place.
    Slot<UiHooks>().tipShown();
}

void UpdateTip::Tip(std::string tip, Action<> sureHandler, Action<> cancelHandler) {
    Slot<UpdateDialog>().OnCancelcallBack = std::move(cancelHandler);
    TipNet(std::move(tip), std::move(sureHandler));
}

void UpdateTip::Hide() {
    Slot<UpdateDialog>().message.reset();
    Slot<UpdateDialog>().SetShown(false);
}

void UpdateTip::OnSureHandler() {
    // Hiding comes first because the action may raise the next tip. Hiding afterwards would clear
    // that new message and close its panel.
    Hide();
    Slot<UpdateDialog>().OnSureCallBack();
}

const std::optional<std::string>& UpdateTip::Message() { return Slot<UpdateDialog>().message; }

void ConnectTip::Init(Transform& container) {
    Slot<ConnectDialog>().Bind(container, OnSureHandler);
    Hide();
}

void ConnectTip::TipNet(Action<> sureHandler) {
    Slot<ConnectDialog>().OnSureCallBack = std::move(sureHandler);
    Slot<ConnectDialog>().SetShown(true);
}

void ConnectTip::Hide() { Slot<ConnectDialog>().SetShown(false); }

void ConnectTip::OnSureHandler() {
    // Hidden before the action runs, so that a tip raised by the action stays on the screen.
    Hide();
    Slot<ConnectDialog>().OnSureCallBack();
}

}  // namespace torvane

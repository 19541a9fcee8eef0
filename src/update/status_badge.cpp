// The badge on an optional game's button.
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "update/electronic_games.h"

namespace torvane::ElectronicGameResources {
namespace {

constexpr std::string_view BadgeName = "ElectronicDownloadStatus";

// A graphic over the lower part of `parent` that lets clicks through.
template <class T>
T& AddOverlay(std::string_view name, SceneObject& parent, float height, Color color) {
    T& graphic = SceneObject::Create(std::string(name), &parent.GetTransform()).AddComponent<T>();
    graphic.SetColor(color);
    graphic.SetRaycastTarget(false);
    RectTransform& rect = graphic.GetRectTransform();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, height});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return graphic;
}

// The label borrows the font of the screen that the button is on. Null when there is none to borrow.
Text* BuildBadge(SceneObject& button) {
    const auto* canvas = button.GetComponentInParent<Canvas>();
    const Text* model = canvas ? canvas->GetSceneObject().GetComponentInChildren<Text>(true) : nullptr;
    if (!model || !model->GetFont()) return nullptr;

    auto& badge = AddOverlay<Image>(BadgeName, button, 0.3f, {0, 0, 0, 0.75f});
    auto& label = AddOverlay<Text>("Text", badge.GetSceneObject(), 1, Color::White());
    label.SetFont(model->GetFont());
    label.SetFontSize(18);
    label.SetBestFit(true);
    label.SetBestFitMinSize(9);
    label.SetBestFitMaxSize(18);
    label.SetAlignment(TextAnchor::MiddleCenter);
    return &label;
}

}  // namespace

void ShowButtonStatus(SceneObject* button, const GameId& id) {
    if (!Enabled() || !IsAlive(button)) return;
    const Transform* badge = button->GetTransform().Find(BadgeName);
    Text* label = badge ? badge->GetSceneObject().GetComponentInChildren<Text>(true) : BuildBadge(*button);
    if (label) label->SetText(GetMessage(id));
}

}  // namespace torvane::ElectronicGameResources

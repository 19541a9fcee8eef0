// `Util`: finding and arranging objects. A `subnode` is a child's name or a "/"-separated path, and finds inactive
// objects too.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"
#include "engine/scene/scene_object.h"

namespace torvane {

class ScrollView;

// The object at a full path from one of the scene's roots, active or not, or null.
Transform* FindFromRoot(std::string_view path);

namespace Util {

SceneObject* Child(const Transform& go, std::string_view subnode);
// Below the parent of `go`.
SceneObject* Peer(const Transform& go, std::string_view subnode);
// Below `parent` itself, or else below each of its children in turn, at any depth.
Transform* FindInChildByName(const Transform& parent, std::string_view childName);

// The component of the object at `subnode`, or null.
template <class T>
T* Get(const Transform* go, std::string_view subnode) {
    const Transform* found = go ? go->Find(subnode) : nullptr;
    return found ? found->GetComponent<T>() : nullptr;
}

// A fresh component in place of those of its type that the object has.
template <class T>
T* Add(SceneObject* go) {
    if (!go) return nullptr;
    for (T* old : go->GetComponents<T>()) Destroy(old);
    return &go->AddComponent<T>();
}

void ClearChild(Transform* go);
void HideAllChild(Transform& owner);
void ShowAllChild(Transform& owner);

// Puts the object at its new parent's origin, unrotated and unscaled. A failure is only logged.
void SetParent(Transform* mySelf, Transform* parent);
// Puts a UI object on its anchors, unscaled; `SetUIParent` also makes it fill them.
void SetUIParentNoReSet(Transform& mySelf, Transform* parent);
void SetUIParent(Transform& mySelf, Transform* parent);

// "camera" or "overlay", for the scene's "Canvas"; "elastic" or "clamped". Other values change nothing.
void ChangeCanvasModel(std::string_view type);
void ChangeScrollRectModel(ScrollView& scrollRect, std::string_view type);

// Logs the rectangle's anchored position.
void TestRect(const RectTransform& ts);

}  // namespace Util

// As `Util::Get`, for a part that a panel cannot do without: InvalidOperationException when it is missing.
template <class T>
T& RequirePart(const Transform& panel, std::string_view subnode) {
    T* part = Util::Get<T>(&panel, subnode);
    if (!part) throw InvalidOperationException("The panel " + panel.Name() + " lacks its " + std::string(subnode));
    return *part;
}

}  // namespace torvane

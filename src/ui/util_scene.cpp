/*
 * Looks objects up by path or name and rearranges them in the hierarchy. The lookups return null
 * when nothing is found, which callers have to check, whereas `ChangeCanvasModel` raises without
 * its canvas. The parenting functions first attach the object and then reset its placement,
 * because local values count from the new parent.
 */
#include "ui/util_scene.h"

#include <fmt/format.h>

#include <ranges>

#include "base/log.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/scroll_view.h"

namespace torvane {
namespace {

// Activating or destroying a child may run a script that changes the list.
std::vector<Transform*> ChildrenOf(const Transform& parent) {
    return {parent.Children().begin(), parent.Children().end()};
}

void SetChildrenActive(const Transform& parent, bool active) {
    for (Transform* child : ChildrenOf(parent)) {
        // A script run for an earlier child may have destroyed this one, which the copied list
        // still names.
        if (IsAlive(child)) child->GetSceneObject().SetActive(active);
    }
}

}  // namespace

Transform* FindFromRoot(std::string_view path) {
    // "Canvas/Panel/Button" looks for the root "Canvas" and then "Panel/Button" below it. Without
    // a slash the whole path is the root's name.
    const size_t slash = path.find('/');
    for (Transform* root : SceneObject::Roots()) {
        // The first root of that name decides. If it lacks the rest of the path the result is
        // null, even if a second root of the same name has it.
        if (root->Name() == path.substr(0, slash))
            return slash == path.npos ? root : root->Find(path.substr(slash + 1));
    }
    return nullptr;
}

namespace Util {

SceneObject* Child(const Transform& go, std::string_view subnode) {
    const Transform* found = go.Find(subnode);
    return found ? &found->GetSceneObject() : nullptr;
}

SceneObject* Peer(const Transform& go, std::string_view subnode) {
    // A root has no parent and so gives null, even for the name of another root.
    return go.Parent() ? Child(*go.Parent(), subnode) : nullptr;
}

Transform* FindInChildByName(const Transform& parent, std::string_view childName) {
    if (childName.empty()) return nullptr;
    // A direct child wins over a deeper one, even if the deeper one sits under an earlier sibling.
    // Below that level the search finishes one child's whole subtree before it goes on to the
    // next.
    if (Transform* found = parent.Find(childName)) return found;
    for (const Transform* child : parent.Children()) {
        if (Transform* found = FindInChildByName(*child, childName)) return found;
    }
    return nullptr;
}

void ClearChild(Transform* go) {
    if (!go) return;
    for (Transform* child : go->Children() | std::views::reverse) Destroy(&child->GetSceneObject());
}

void HideAllChild(Transform& owner) { SetChildrenActive(owner, false); }

void ShowAllChild(Transform& owner) { SetChildrenActive(owner, true); }

void SetParent(Transform* mySelf, Transform* parent) {
    if (!mySelf) return;
    try {
        mySelf->SetParent(parent);
        mySelf->SetLocalPosition(Vector3(0));
        // The quaternion that means no rotation, with w first.
        mySelf->SetLocalRotation({1, 0, 0, 0});
        mySelf->SetLocalScale(Vector3(1));
    } catch (const std::exception& error) {
        // Steps done before the failure are not undone, so the object may already hang under its
        // new parent.
        Log::Info(std::string("util.setparent error=================:") + error.what());
    }
}

void SetUIParentNoReSet(Transform& mySelf, Transform* parent) {
    mySelf.SetParent(parent);
    // A plain transform is only moved to its new parent and keeps its local values.
    if (RectTransform* rect = mySelf.AsRect()) {
        rect->SetAnchoredPosition3D(Vector3(0));
        rect->SetLocalScale(Vector3(1));
    }
}

void SetUIParent(Transform& mySelf, Transform* parent) {
    SetUIParentNoReSet(mySelf, parent);
    if (RectTransform* rect = mySelf.AsRect()) {
        // Zero offsets put the edges on the anchors, so the object loses its own size.
        // `SetUIParentNoReSet` alone leaves the size delta as it was.
        rect->SetOffsetMin(Vector2(0));
        rect->SetOffsetMax(Vector2(0));
    }
}

void ChangeCanvasModel(std::string_view type) {
    const Transform* root = FindFromRoot("Canvas");
    Canvas* canvas = root ? root->GetComponent<Canvas>() : nullptr;
    // Checked before `type` is looked at, so a missing canvas raises even for a value that would
    // change nothing.
    if (!canvas) throw InvalidOperationException("The scene has no canvas named Canvas");
    if (type == "camera") canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    if (type == "overlay") canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
}

void ChangeScrollRectModel(ScrollView& scrollRect, std::string_view type) {
    if (type == "elastic") scrollRect.SetMovementType(MovementType::Elastic);
    if (type == "clamped") scrollRect.SetMovementType(MovementType::Clamped);
}

void TestRect(const RectTransform& ts) {
    const Vector3 position = ts.AnchoredPosition3D();
    Log::Info(fmt::format("({}, {}, {})", position.x, position.y, position.z));
}

}  // namespace Util
}  // namespace torvane

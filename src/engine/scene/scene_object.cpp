/*
 * Builds the nodes of the hierarchy, finds them by path or by component type, and takes them apart
 * again. The scene owns each object, while the object's transform holds the links that searches
 * and activity changes follow. A change of activity first writes the flags of a subtree and then
 * refreshes the components it touched. Destruction marks the subtree as dying, ends its
 * components, unlinks it and hands it to the scene's graveyard, so pointers to it stay valid until
 * the frame ends.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "base/errors.h"
#include "base/log.h"
#include "engine/scene/engine_state.h"

namespace torvane {
namespace {

// Matches from the end of the path upwards: for "a/b" the object must be named b and its parent a,
// whatever lies above. A leading slash ties the match to a root, so "/a/b" fails if a has a
// parent. A path with more names than there are ancestors fails too.
bool EndsPath(const Transform& last, std::string_view path) {
    for (const Transform* step = &last; step; step = step->Parent()) {
        const size_t slash = path.rfind('/');
        if (step->Name() != path.substr(slash + 1)) return false;
        if (slash == path.npos) return true;
        if (slash == 0) return !step->Parent();
        path = path.substr(0, slash);
    }
    return false;
}

// All siblings are tried before the search goes below the first of them, and an inactive object
// hides its whole subtree.
SceneObject* FindAmong(std::span<Transform* const> transforms, std::string_view path) {
    for (Transform* transform : transforms) {
        if (transform->GetSceneObject().ActiveSelf() && EndsPath(*transform, path)) return &transform->GetSceneObject();
    }
    for (Transform* transform : transforms) {
        if (!transform->GetSceneObject().ActiveSelf()) continue;
        if (SceneObject* found = FindAmong(transform->Children(), path)) return found;
    }
    return nullptr;
}

// The object that the search starts from is included even when it is inactive; `includeInactive`
// decides only about the children.
void Collect(const SceneObject& object, const ComponentType& type, bool includeInactive,
             std::vector<Component*>& found) {
    for (Component* component : object.GetComponents(type)) found.push_back(component);
    for (const Transform* child : object.GetTransform().Children()) {
        const SceneObject& below = child->GetSceneObject();
        if (includeInactive || below.ActiveSelf()) Collect(below, type, includeInactive, found);
    }
}

}  // namespace

SceneObject::SceneObject(std::string name, bool isTemplate)
    : name(std::move(name)), activeInHierarchy(!isTemplate), isTemplate(isTemplate) {
    // Allocated as a RectTransform from the start, so that `MakeRect` can convert it in place. The
    // owner must be set before `Siblings` is called, which reads `isTemplate` through it.
    transform = new RectTransform();
    components.emplace_back(transform)->owner = this;
    transform->Siblings().Add(*transform);
    transform->Refresh();
}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
    SceneObject& object =
        EngineState().scene.Add(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), false)));
    // The constructor has already listed the object as a root, so without this a refused parent,
    // one that is dying or too deep, would leave a stray root behind.
    try {
        object.transform->SetParent(parent, false);
    } catch (const std::exception&) {
        DestroyImmediate(&object);
        throw;
    }
    return object;
}

SceneObject& SceneObject::CreateTemplate(std::string name) {
    return EngineState().scene.Add(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), true)));
}

SceneObject* SceneObject::Find(std::string_view path) { return FindAmong(Roots(), path); }

std::span<Transform* const> SceneObject::Roots() { return EngineState().scene.roots.View(); }

void SceneObject::SetLayer(int value) {
    if (value < 0 || value > 31) throw ArgumentOutOfRangeException("A layer is a number from 0 to 31");
    layer = value;
}

void SceneObject::SetActive(bool value) {
    activeSelf = value;
    RefreshActivity();
}

// All flags are set before any callback runs, so that a component that wakes finds its whole subtree active.
void SceneObject::RefreshActivity() {
    std::vector<Component*> touched;
    SpreadActivity(touched);
    for (Component* component : touched) component->Refresh();
}

void SceneObject::SpreadActivity(std::vector<Component*>& touched) {
    const Transform* parent = transform->parent;
    const bool active = activeSelf && !isTemplate && (!parent || parent->owner->activeInHierarchy);
    // An unchanged flag ends the descent, as the flags below depend on nothing else that changed.
    // Activating a child of an inactive parent stops here: `activeSelf` is set, but no component
    // is touched until the parent becomes active.
    if (std::exchange(activeInHierarchy, active) == active) return;
    for (const auto& component : components) touched.push_back(component.get());
    for (Transform* child : transform->children.View()) child->owner->SpreadActivity(touched);
}

Component& SceneObject::AddComponent(const ComponentType& type) {
    // An object has one transform for life, so asking for a RectTransform converts that one
    // instead of adding a second.
    if (&type == &ComponentType::Of<RectTransform>()) return transform->MakeRect();
    if (!type.create) throw ArgumentException("A component of this class cannot be added");
    if (dying) throw InvalidOperationException("'" + name + "' is being destroyed");

    Component& component = *components.emplace_back(type.create());
    component.owner = this;
    component.type = &type;
    // Enlisted before `OnAttach` runs, so that a component attached from there queues behind this
    // one.
    EngineState().scene.Enlist(component);
    Log::Guard([&] { component.OnAttach(); });
    component.Refresh();
    return component;
}

Component* SceneObject::GetComponent(const ComponentType& type) const {
    for (const auto& component : components) {
        if (!component->IsDestroyed() && type.matches(*component)) return component.get();
    }
    return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(const ComponentType& type) const {
    std::vector<Component*> found;
    for (const auto& component : components) {
        if (!component->IsDestroyed() && type.matches(*component)) found.push_back(component.get());
    }
    return found;
}

Component* SceneObject::GetComponentInParent(const ComponentType& type) const {
    for (const Transform* step = transform; step; step = step->parent) {
        if (Component* found = step->owner->GetComponent(type)) return found;
    }
    return nullptr;
}

std::vector<Component*> SceneObject::GetComponentsInChildren(const ComponentType& type, bool includeInactive) const {
    std::vector<Component*> found;
    Collect(*this, type, includeInactive, found);
    return found;
}

void SceneObject::Gather(std::vector<SceneObject*>& subtree) {
    // A callback may destroy an object above one that is already going. The part that is dying is
    // left to the call that began it, so nothing is ended or buried twice.
    if (dying) return;
    subtree.push_back(this);
    for (Transform* child : transform->children.View()) child->owner->Gather(subtree);
}

// The subtree is closed to change first. Then every component is disabled, then every one is told of its end, and only
// then does the hierarchy come apart: so each callback still finds the objects around it.
void SceneObject::TearDown() {
    std::vector<SceneObject*> subtree;
    Gather(subtree);
    if (subtree.empty()) return;

    std::vector<Component*> ending;
    for (SceneObject* object : subtree) {
        // From here on `AddComponent` and `SetParent` throw for these objects, which keeps both
        // collected lists complete while callbacks run.
        object->dying = true;
        for (const auto& component : object->components) {
            if (component.get() != object->transform) ending.push_back(component.get());
        }
    }
    SetActive(false);
    for (Component* component : ending) component->Shut();

    // Only the top is unlinked; the links inside the subtree stay as they are.
    transform->Unlink();
    for (SceneObject* object : subtree) {
        object->transform->Shut();
        object->MarkDestroyed();
        EngineState().scene.Bury(*object);
    }
}

}  // namespace torvane

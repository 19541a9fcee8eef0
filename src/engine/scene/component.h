#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace torvane {

class Component;
class Fields;
class RectTransform;
class SceneObject;
class Transform;

// A class of component, as a value: how to make one and how to recognise one.
struct ComponentType {
    std::unique_ptr<Component> (*create)() = nullptr;  // null for a class that cannot be added
    bool (*matches)(const Component&) = nullptr;

    template <class T>
    static const ComponentType& Of();
};

// A piece of behaviour on a scene object. It is made by `SceneObject::AddComponent` and owned by that object. Its
// constructor cannot see the object yet; `Awake` can. Main thread only.
//
// The engine calls the private virtual functions below. An exception from one is logged and the frame goes on.
class Component : public Object {
public:
    SceneObject& GetSceneObject() const { return *owner; }
    Transform& GetTransform() const;
    // The object's transform, made a rectangle if it was none.
    RectTransform& GetRectTransform() const;
    // A component bears the name of its object.
    const std::string& Name() const final;
    void SetName(std::string name) final;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return running; }

    // The first component of type T on the same object, or null. Defined in "engine/scene/scene_object.h".
    template <class T>
    T* GetComponent() const;

    // Runs the routine's first step at once and the others in later frames, until it ends, is stopped, or this
    // component is destroyed or its object deactivated. What it raises goes to `onFailure`, or else to the log.
    // InvalidOperationException when the object is not active.
    RoutineHandle StartRoutine(Routine routine, RoutineFailure onFailure = {});
    void StopAllRoutines();

    // Lists the fields that a scene or template sets and that a clone copies. An override calls its base class's.
    virtual void Describe(Fields&) {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Scene;
    friend class Cloner;
    friend class Transform;
    friend class RectTransform;

    // At once when the component is added, before its fields are loaded and whether or not the object is active.
    virtual void OnAttach() {}
    // Once, as soon as the object is active and the fields are loaded.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // Once, before the first update. Components start in the order they were attached.
    virtual void Start() {}
    // A component that does not override one of these three costs that pass nothing.
    virtual void FixedUpdate() { wantsFixedUpdate = false; }
    virtual void Update() { wantsUpdate = false; }
    virtual void LateUpdate() { wantsLateUpdate = false; }
    virtual void OnDisable() {}
    // Only if `Awake` has run. Handles still read as alive during the call.
    virtual void OnDestroy() {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // These four reach active, enabled components in the middle of a change to the hierarchy: they may mark work for
    // later and must do nothing else.
    //
    // The world matrix went stale. The next notice comes only after somebody has read it again.
    virtual void OnTransformMoved() {}
    // The rectangle's size or pivot changed.
    virtual void OnRectChanged() {}
    // The object, or one above it, got another parent or another place among its siblings.
    virtual void OnParentChanged() {}
    // A child came, went or changed its place.
    virtual void OnChildrenChanged() {}

    void TearDown() override;
    void Refresh();
    void Shut();

    SceneObject* owner = nullptr;
    const ComponentType* type = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool running = false;
    bool dying = false;
    bool hasRoutines = false;
    bool wantsFixedUpdate = true;
    bool wantsUpdate = true;
    bool wantsLateUpdate = true;
};

template <class T>
const ComponentType& ComponentType::Of() {
    static constexpr ComponentType type = [] {
        ComponentType made;
        if constexpr (std::derived_from<T, Component> && std::is_default_constructible_v<T>) {
            made.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        made.matches = [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; };
        return made;
    }();
    return type;
}

// Adding this type makes the object's transform a rectangle, and only a transform that is one matches it.
template <>
const ComponentType& ComponentType::Of<RectTransform>();

}  // namespace torvane

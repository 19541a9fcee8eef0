#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace torvane {

// A named node of the scene that carries components. The scene owns it until it is destroyed; there is one scene for
// the whole run. Main thread only.
class SceneObject final : public Object {
public:
    // A new active object at its parent's origin.
    static SceneObject& Create(std::string name = "SceneObject", Transform* parent = nullptr);
    // A root that belongs to no scene: it and all below it never wake, are not found by `Find`, and serve
    // `Instantiate`.
    static SceneObject& CreateTemplate(std::string name);
    // The first active object whose name, or whose last ancestors' names and its own, are the "/"-separated `path`.
    static SceneObject* Find(std::string_view path);
    // The scene's root transforms, templates aside. The view is good until the roots change.
    static std::span<Transform* const> Roots();

    ~SceneObject() override;

    const std::string& Name() const override { return name; }
    void SetName(std::string value) override { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    // From 0 to 31; a camera draws the layers in its mask.
    int Layer() const { return layer; }
    void SetLayer(int value);

    Transform& GetTransform() const { return *transform; }
    RectTransform& GetRectTransform() const { return transform->MakeRect(); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    // During the callbacks of its destruction, when the hierarchy below it is closed to change.
    bool IsBeingDestroyed() const { return dying; }

    // On an active object, the component's `Awake` and `OnEnable` have run when this returns.
    Component& AddComponent(const ComponentType& type);
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(ComponentType::Of<T>()));
    }

    // T is a class of component, or an interface that components implement.
    Component* GetComponent(const ComponentType& type) const;
    template <class T>
    T* GetComponent() const {
        return dynamic_cast<T*>(GetComponent(ComponentType::Of<T>()));
    }
    template <class T>
    T& GetOrAddComponent() {
        T* found = GetComponent<T>();
        return found ? *found : AddComponent<T>();
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        return Cast<T>(GetComponents(ComponentType::Of<T>()));
    }
    std::vector<Component*> GetComponents(const ComponentType& type) const;

    // On this object or the nearest one above it, active or not.
    Component* GetComponentInParent(const ComponentType& type) const;
    template <class T>
    T* GetComponentInParent() const {
        return dynamic_cast<T*>(GetComponentInParent(ComponentType::Of<T>()));
    }

    // On this object and those below it, depth first. Deactivated children are passed over unless asked for.
    std::vector<Component*> GetComponentsInChildren(const ComponentType& type, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return Cast<T>(GetComponentsInChildren(ComponentType::Of<T>(), includeInactive));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        const auto found = GetComponentsInChildren<T>(includeInactive);
        return found.empty() ? nullptr : found.front();
    }

    // In the order they were attached, the transform first. The view is good until a component is added or destroyed.
    std::span<const std::unique_ptr<Component>> Components() const { return components; }

private:
    friend class Component;
    friend class Transform;
    friend class Cloner;

    SceneObject(std::string name, bool isTemplate);
    void TearDown() override;
    void RefreshActivity();
    void SpreadActivity(std::vector<Component*>& touched);
    void Gather(std::vector<SceneObject*>& subtree);

    template <class T>
    static std::vector<T*> Cast(const std::vector<Component*>& found) {
        std::vector<T*> cast;
        for (Component* component : found) cast.push_back(dynamic_cast<T*>(component));
        return cast;
    }

    std::string name;
    std::string tag = "Untagged";
    std::vector<std::unique_ptr<Component>> components;
    Transform* transform = nullptr;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy;
    bool isTemplate;
    bool dying = false;
};

// A copy of `original` with its components and children, under `parent` with the same local place. References between
// the copied objects point into the copy; assets are shared. The copy wakes once all of it stands.
SceneObject& Instantiate(SceneObject& original, Transform* parent = nullptr);

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace torvane

/*
 * Describes scene objects, components and transforms to the script surface, so that scripts can
 * create, find, move and destroy them. BindPloxaScene runs BindObjects and then BindTransforms;
 * both open classes in the Ploxa space and chain members onto the builders they get back. Lookups
 * that scene objects and components share come from one template, applied to both builders. Engine
 * members that suit a script as they are get bound by address, and lambdas step in where an
 * argument may be left out or a reference has to become a pointer.
 */
#include "binding/ploxa/ploxa.h"
#include "binding/script_routine.h"
#include "binding/surface.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// With this pair, one lambda body in BindComponentQueries serves both receivers: a scene object
// answers for itself, a component passes the question to its object.
SceneObject& OwnerOf(SceneObject& object) { return object; }
SceneObject& OwnerOf(Component& component) { return component.GetSceneObject(); }

// Objects and components both answer these.
template <class T>
void BindComponentQueries(ClassBuilder<T> builder) {
    using Type = const ComponentType&;
    builder.Property("Transform", &T::GetTransform)
        .Method("GetComponent", [](T& self, Type type) { return OwnerOf(self).GetComponent(type); }, {"type"})
        .Method("GetComponents", [](T& self, Type type) { return OwnerOf(self).GetComponents(type); }, {"type"})
        .Method("GetComponentInParent", [](T& self, Type type) { return OwnerOf(self).GetComponentInParent(type); },
                {"type"})
        .Method("GetComponentsInChildren",
                [](T& self, Type type, std::optional<bool> inactiveToo) {
                    return OwnerOf(self).GetComponentsInChildren(type, inactiveToo.value_or(false));
                },
                {"type", "inactiveToo"})
        .Method("GetComponentInChildren",
                [](T& self, Type type, std::optional<bool> inactiveToo) {
                    // The whole list is gathered for its first entry, so this costs as much as
                    // GetComponentsInChildren and agrees with it on the order. front() needs a
                    // non-empty list, so no match gives null.
                    const auto found = OwnerOf(self).GetComponentsInChildren(type, inactiveToo.value_or(false));
                    return found.empty() ? nullptr : found.front();
                },
                {"type", "inactiveToo"});
}

// The static members take a Ref and not a reference, because a Ref can stand for an object that is
// already gone; IsAlive exists to answer false for just that case. Destroy without a delay passes
// 0.
void BindObjects(const ScriptSurface::Space& ploxa) {
    ploxa.Class<Object>("Object")
        .Property("Name", &Object::Name, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Static("IsAlive", [](Ref<Object> object) { return static_cast<bool>(object); }, {"object"})
        .Static("Destroy",
                [](Ref<Object> object, std::optional<float> delay) { Destroy(object.Get(), delay.value_or(0)); },
                {"object", "delay"})
        .Static("DestroyImmediate", [](Ref<Object> object) { DestroyImmediate(object.Get()); }, {"object"});

    // Members that scene objects alone have are chained first, and the resulting builder goes on
    // to receive the shared lookups. Create and AddComponent return references, so the lambdas
    // hand out addresses, which refer to the engine's own object.
    BindComponentQueries(
        ploxa.Class<SceneObject, Object>("SceneObject")
            .Constructor(
                [](std::optional<std::string> name) { return &SceneObject::Create(name.value_or("SceneObject")); },
                {"name"})
            .Static("Find", &SceneObject::Find, {"path"})
            .Static("Instantiate", &Instantiate, {"original", "parent"})
            .Property("Tag", &SceneObject::Tag, &SceneObject::SetTag)
            .Property("Layer", &SceneObject::Layer, &SceneObject::SetLayer)
            .Property("ActiveSelf", &SceneObject::ActiveSelf)
            .Property("ActiveInHierarchy", &SceneObject::ActiveInHierarchy)
            .Method("SetActive", &SceneObject::SetActive, {"active"})
            .Method("AddComponent",
                    [](SceneObject& self, const ComponentType& type) { return &self.AddComponent(type); }, {"type"}));

    // StartRoutine offers `self` merely as the host. ScriptRoutine::Start prefers the component
    // that made the routine, so one made by component A and started on B runs on A. Starting the
    // same routine twice throws.
    BindComponentQueries(ploxa.Class<Component, Object>("Component")
                             .Property("SceneObject", &Component::GetSceneObject)
                             .Property("Enabled", &Component::Enabled, &Component::SetEnabled)
                             .Property("IsActiveAndEnabled", &Component::IsActiveAndEnabled)
                             .Method("StartRoutine",
                                     [](Component& self, ScriptRoutine& routine) { return routine.Start(self); },
                                     {"routine"})
                             .Method("StopAllRoutines", &Component::StopAllRoutines));

    // Neither this class nor AsyncOperation gets a constructor here; a script obtains a
    // RoutineHandle as the result of StartRoutine.
    ploxa.Class<RoutineHandle>("RoutineHandle")
        .Property("IsDone", &RoutineHandle::IsDone)
        .Method("Stop", &RoutineHandle::Stop);
    ploxa.Class<AsyncOperation>("AsyncOperation")
        .Property("IsDone", &AsyncOperation::IsDone)
        .Property("Progress", &AsyncOperation::Progress);
}

void BindTransforms(const ScriptSurface::Space& ploxa) {
    // Assigning the Parent property calls SetParent with the parent alone and leaves the rest to
    // the engine's default. The SetParent method passes its second argument on explicitly, and as
    // true when the script omits it.
    ploxa.Class<Transform, Component>("Transform")
        .Property("Parent", &Transform::Parent, [](Transform& self, Transform* parent) { self.SetParent(parent); })
        .Method("SetParent",
                [](Transform& self, Transform* parent, std::optional<bool> keepWorldPlace) {
                    self.SetParent(parent, keepWorldPlace.value_or(true));
                },
                {"parent", "keepWorldPlace"})
        .Method("IsChildOf", &Transform::IsChildOf, {"ancestor"})
        .Property("ChildCount", &Transform::ChildCount)
        .Method("GetChild", &Transform::GetChild, {"index"})
        .Method("Find", &Transform::Find, {"path"})
        .Property("SiblingIndex", &Transform::SiblingIndex, &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Property("LocalPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
        .Property("LocalRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
        .Property("LocalEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("LocalScale", &Transform::LocalScale, &Transform::SetLocalScale)
        .Property("Position", &Transform::Position, &Transform::SetPosition)
        .Property("Rotation", &Transform::Rotation, &Transform::SetRotation)
        .Property("EulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
        .Property("LossyScale", &Transform::LossyScale)
        .Method("TransformPoint", &Transform::TransformPoint, {"point"})
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint, {"point"});

    // Rect has a getter and no setter, like ChildCount and LossyScale above, so scripts can read
    // it but not assign it.
    ploxa.Class<RectTransform, Transform>("RectTransform")
        .Property("AnchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("AnchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("Pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("AnchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("AnchoredPosition3D", &RectTransform::AnchoredPosition3D, &RectTransform::SetAnchoredPosition3D)
        .Property("SizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("OffsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
        .Property("OffsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
        .Property("Rect", &RectTransform::GetRect)
        .Method("GetWorldCorners", &RectTransform::WorldCorners);
}

}  // namespace

void BindPloxaScene(ScriptSurface& surface) {
    // Object and Component are bound here, ahead of Transform, which names Component as its base.
    BindObjects(surface.Ploxa());
    BindTransforms(surface.Ploxa());
}

}  // namespace torvane

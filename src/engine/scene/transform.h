#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/geometry.h"

namespace torvane {

class Transform;

// The children of a transform, or the roots of a scene, in their order. A removal leaves a hole that the next look at
// the list closes, so that destroying many objects costs the same in any order.
class SiblingList {
public:
    std::span<Transform* const> View() const;
    size_t Size() const { return items.size() - holes; }
    void Add(Transform& sibling);
    void Remove(const Transform& sibling);
    int IndexOf(const Transform& sibling) const;
    // Moves one sibling to an index of `View`.
    void Move(const Transform& sibling, size_t to);

private:
    void Close() const;

    mutable std::vector<Transform*> items;
    mutable size_t holes = 0;
};

// An object's place in the hierarchy and in space. Every scene object has exactly one, for all its life.
class Transform : public Component {
public:
    // The deepest hierarchy allowed, so that a walk over one may recurse.
    static constexpr int MaxDepth = 256;

    Transform* Parent() const { return parent; }
    // Makes this the last child of `newParent`, or a root. ArgumentException when that would close a loop or pass
    // MaxDepth.
    void SetParent(Transform* newParent, bool keepWorldPlace = true);
    // Whether this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;

    // The view is good until the children change: copy it before calling anything that may run a script.
    std::span<Transform* const> Children() const { return children.View(); }
    int ChildCount() const { return static_cast<int>(children.Size()); }
    // ArgumentOutOfRangeException when there is no such child.
    Transform& GetChild(int index) const;
    // The descendant at a "/"-separated path of names, active or not, or null.
    Transform* Find(std::string_view path) const;

    int SiblingIndex() const;
    // The index is clamped.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 value);
    Quaternion LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quaternion& value);
    Vector3 LocalEulerAngles() const { return ToEuler(localRotation); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(FromEuler(degrees)); }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 value);

    Vector3 Position() const { return Vector3(LocalToWorld()[3]); }
    void SetPosition(Vector3 value);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& value);
    Vector3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(FromEuler(degrees)); }
    // The product of the scales from the root down.
    Vector3 LossyScale() const;

    const Matrix4& LocalToWorld() const;
    // An axis that is scaled to nothing maps to 0.
    Matrix4 WorldToLocal() const;
    Vector3 TransformPoint(Vector3 local) const { return torvane::TransformPoint(LocalToWorld(), local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return torvane::TransformPoint(WorldToLocal(), world); }

    // This transform as a rectangle, or null while it is a plain one.
    RectTransform* AsRect();
    const RectTransform* AsRect() const;
    // Makes it a rectangle of 100 by 100 where it stands, unless it is one already.
    RectTransform& MakeRect();

    void Describe(Fields& fields) override;

private:
    friend class RectTransform;
    friend class SceneObject;
    friend class SiblingList;

    Transform() = default;
    void TearDown() final;
    SiblingList& Siblings() const;
    void Unlink();
    int Height() const;
    void MarkMoved();
    void Notify(void (Component::*notice)());
    void NotifyParentChanged();

    Transform* parent = nullptr;
    SiblingList children;
    mutable size_t slot = 0;  // in the siblings' list
    Vector3 localPosition;
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1};
    mutable Matrix4 localToWorld{1};
    mutable bool moved = true;  // if set, it is set on every descendant too
    bool isRect = false;
};

// A transform with a rectangle that hangs between two anchors in its parent's rectangle.
//
// Every transform is allocated as one of these and only behaves as one after `MakeRect`, which each setter here
// implies. So a handle taken before an object got its first UI component stays good.
class RectTransform final : public Transform {
public:
    // Fractions of the parent's rectangle.
    Vector2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(Vector2 value);
    // The point of the rectangle, as a fraction of it, that lies at the transform's position.
    Vector2 Pivot() const { return pivot; }
    void SetPivot(Vector2 value);
    // Where the pivot lies, seen from the same fraction of the area between the anchors.
    Vector2 AnchoredPosition() const { return isRect ? anchoredPosition : Vector2(localPosition); }
    void SetAnchoredPosition(Vector2 value);
    Vector3 AnchoredPosition3D() const { return {AnchoredPosition(), localPosition.z}; }
    void SetAnchoredPosition3D(Vector3 value);
    // How much larger the rectangle is than the area between the anchors.
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 value);
    // The lower left and upper right corners, seen from their anchors.
    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    void SetOffsetMin(Vector2 value);
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (1.0f - pivot); }
    void SetOffsetMax(Vector2 value);

    // The rectangle in the transform's own space. It is always up to date.
    const Rect& GetRect() const { return rect; }
    // Gives the rectangle this size under the present anchors.
    void SetSize(Vector2 size);
    // Lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> WorldCorners() const;

    void Describe(Fields& fields) override;

private:
    friend class Transform;
    friend class SceneObject;

    RectTransform() = default;
    Rect ParentRect() const;
    Vector2 AnchorPoint() const;
    void Lay();

    Vector2 anchorMin{0.5f};
    Vector2 anchorMax{0.5f};
    Vector2 pivot{0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta;
    Rect rect;
};

}  // namespace torvane

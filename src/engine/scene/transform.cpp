/*
 * Keeps the tree of transforms, their places in local and world space, and the rectangles laid out
 * from anchors. Siblings sit in a list that tolerates holes after a removal and closes them when
 * it is next viewed or indexed. World matrices are computed on demand: a change marks the subtree
 * as moved, and the next read rebuilds what it needs from the parents down. For a rectangle, the
 * anchors, pivot and size are the source, and `Lay` derives the local position and the rectangle
 * from them, then lays out the children if the rectangle changed.
 */
#include "engine/scene/transform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "base/errors.h"
#include "engine/scene/engine_state.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// A zero stays zero instead of becoming infinite: (2, 0, 4) gives (0.5, 0, 0.25). A flattened axis
// thus yields finite numbers in the callers.
Vector3 Reciprocal(Vector3 v) { return {v.x == 0 ? 0 : 1 / v.x, v.y == 0 ? 0 : 1 / v.y, v.z == 0 ? 0 : 1 / v.z}; }

}  // namespace

std::span<Transform* const> SiblingList::View() const {
    if (holes > 0) Close();
    return items;
}

void SiblingList::Add(Transform& sibling) {
    sibling.slot = items.size();
    items.push_back(&sibling);
}

// Leaves a null in place, so the slots of the other siblings stay right without renumbering. With
// five items the third hole closes the list, as 3 > 5 / 2; a sole item is erased at once.
void SiblingList::Remove(const Transform& sibling) {
    items[sibling.slot] = nullptr;
    // Without a look at the list in between, holes would pile up.
    if (++holes > items.size() / 2) Close();
}

int SiblingList::IndexOf(const Transform& sibling) const {
    if (holes > 0) Close();
    return static_cast<int>(sibling.slot);
}

// `to` must be a valid index once the holes are closed; it is not checked here. Moving A in A B C
// D to 2 shifts B and C left and gives B C A D, and only slots 0 to 2 are renumbered.
void SiblingList::Move(const Transform& sibling, size_t to) {
    if (holes > 0) Close();
    const size_t from = sibling.slot;
    Transform* moved = items[from];
    if (from < to) std::move(items.begin() + from + 1, items.begin() + to + 1, items.begin() + from);
    if (to < from) std::move_backward(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    items[to] = moved;
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i) items[i]->slot = i;
}

void SiblingList::Close() const {
    std::erase(items, nullptr);
    holes = 0;
    for (size_t i = 0; i < items.size(); ++i) items[i]->slot = i;
}

SiblingList& Transform::Siblings() const {
    if (parent) return parent->children;
    return owner->isTemplate ? EngineState().scene.templateRoots : EngineState().scene.roots;
}

// Must run while `parent` is still the old one, since that selects the list to remove from. It
// leaves `parent` itself unchanged.
void Transform::Unlink() {
    Siblings().Remove(*this);
    if (parent) parent->Notify(&Component::OnChildrenChanged);
}

// Counts levels, this one included, so a transform without children has height 1.
int Transform::Height() const {
    int below = 0;
    for (const Transform* child : children.View()) below = std::max(below, child->Height());
    return below + 1;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPlace) {
    if (newParent == parent) return;
    if (owner->dying || (newParent && newParent->owner->dying)) {
        throw InvalidOperationException("An object that is being destroyed cannot change its parent or get children");
    }
    // One walk checks for both a cycle and the depth. A subtree of height 2 under a parent that
    // has two ancestors comes to 2 + 3 = 5 levels. Both checks precede the first change, so a
    // refused call leaves the hierarchy as it was.
    int depth = Height();
    for (const Transform* above = newParent; above; above = above->parent, ++depth) {
        if (above == this) throw ArgumentException("'" + Name() + "' cannot become a child of itself");
    }
    if (depth > MaxDepth) throw ArgumentException("The hierarchy would be too deep");

    // Read before the links change, as these values are computed through the current parent.
    const Vector3 position = keepWorldPlace ? Position() : Vector3();
    const Quaternion rotation = keepWorldPlace ? Rotation() : Quaternion();
    const Vector3 scale = keepWorldPlace ? LossyScale() : Vector3();

    Unlink();
    parent = newParent;
    Siblings().Add(*this);
    MarkMoved();

    RectTransform* rect = AsRect();
    // The old rectangle is still stored here, so its size can be expressed against the new parent
    // before `Lay` replaces it.
    if (rect && keepWorldPlace) rect->SetSize(rect->GetRect().Size());
    if (rect) rect->Lay();
    if (keepWorldPlace) {
        SetPosition(position);
        SetRotation(rotation);
        SetLocalScale(parent ? scale * Reciprocal(parent->LossyScale()) : scale);
    }

    if (parent) parent->Notify(&Component::OnChildrenChanged);
    NotifyParentChanged();
    // The new parent may differ in activity from the old one, so the flags are worked out again
    // once all links and places are settled.
    owner->RefreshActivity();
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    return this == &ancestor || (parent && parent->IsChildOf(ancestor));
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        throw ArgumentOutOfRangeException("'" + Name() + "' has no child " + std::to_string(index));
    }
    return *children.View()[index];
}

// Several children may share a name: if the first "a" has no "b", the search for "a/b" goes on to
// the next "a". Unlike `SceneObject::Find`, it also finds inactive objects.
Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    for (Transform* child : children.View()) {
        if (child->Name() != path.substr(0, slash)) continue;
        if (Transform* found = slash == path.npos ? child : child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::SiblingIndex() const { return Siblings().IndexOf(*this); }

void Transform::SetSiblingIndex(int index) {
    if (owner->dying) return;
    SiblingList& siblings = Siblings();
    const int from = SiblingIndex();
    // An index out of range is brought to the nearest end, which is why `SetAsLastSibling` can
    // pass the size itself.
    const int to = std::clamp(index, 0, static_cast<int>(siblings.Size()) - 1);
    if (from == to) return;
    siblings.Move(*this, to);
    if (parent) parent->Notify(&Component::OnChildrenChanged);
    NotifyParentChanged();
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().Size())); }

void Transform::SetLocalPosition(Vector3 value) {
    if (value == localPosition) return;
    localPosition = value;
    // The inverse of the sum in `Lay`; without it the next layout would put the rectangle back
    // where it was.
    if (RectTransform* rect = AsRect()) rect->anchoredPosition = Vector2(value) - rect->AnchorPoint();
    MarkMoved();
}

void Transform::SetLocalRotation(const Quaternion& value) {
    const Quaternion unit = glm::normalize(value);
    if (std::exchange(localRotation, unit) != unit) MarkMoved();
}

void Transform::SetLocalScale(Vector3 value) {
    if (std::exchange(localScale, value) != value) MarkMoved();
}

void Transform::SetPosition(Vector3 value) { SetLocalPosition(parent ? parent->InverseTransformPoint(value) : value); }

Quaternion Transform::Rotation() const { return parent ? parent->Rotation() * localRotation : localRotation; }

void Transform::SetRotation(const Quaternion& value) {
    // Undoes the parent's rotation. The conjugate equals the inverse because `SetLocalRotation`
    // stores unit quaternions.
    SetLocalRotation(parent ? glm::conjugate(parent->Rotation()) * value : value);
}

Vector3 Transform::LossyScale() const { return parent ? parent->LossyScale() * localScale : localScale; }

// Scaling the columns of the rotation applies scale first, then rotation, then translation. The
// parent is brought up to date before `moved` is cleared, so a transform with a current matrix has
// no outdated ancestor.
const Matrix4& Transform::LocalToWorld() const {
    if (moved) {
        Matrix4 local = glm::mat4_cast(localRotation);
        for (int axis = 0; axis < 3; ++axis) local[axis] *= localScale[axis];
        local[3] = Vector4(localPosition, 1);
        localToWorld = parent ? parent->LocalToWorld() * local : local;
        moved = false;
    }
    return localToWorld;
}

// Composed from the inverse of each step rather than by inverting the matrix, so a scale of zero
// causes no division by zero.
Matrix4 Transform::WorldToLocal() const {
    const Matrix4 undo = glm::translate(
        glm::scale(Matrix4(1), Reciprocal(localScale)) * glm::mat4_cast(glm::conjugate(localRotation)), -localPosition);
    return parent ? undo * parent->WorldToLocal() : undo;
}

void Transform::MarkMoved() {
    // A transform already marked has its subtree marked as well, so repeated moves cost and notify
    // nothing more until `LocalToWorld` clears the flag.
    if (std::exchange(moved, true)) return;
    Notify(&Component::OnTransformMoved);
    for (Transform* child : children.View()) child->MarkMoved();
}

void Transform::Notify(void (Component::*notice)()) {
    for (const auto& component : owner->components) {
        if (component->running) (component.get()->*notice)();
    }
}

// Tells the whole subtree, since for a descendant the chain above has changed even though its own
// parent has not.
void Transform::NotifyParentChanged() {
    Notify(&Component::OnParentChanged);
    for (Transform* child : children.View()) {
        if (child) child->NotifyParentChanged();  // a hole, when a handler destroyed one
    }
}

RectTransform* Transform::AsRect() { return isRect ? static_cast<RectTransform*>(this) : nullptr; }
const RectTransform* Transform::AsRect() const { return isRect ? static_cast<const RectTransform*>(this) : nullptr; }

RectTransform& Transform::MakeRect() {
    auto& rect = static_cast<RectTransform&>(*this);
    if (!std::exchange(isRect, true)) {
        rect.sizeDelta = Vector2(100);
        // Chosen so that `Lay` keeps the present place: with the anchor point at 10 and the
        // position at 30 this gives 20, and 10 + 20 is 30 again.
        rect.anchoredPosition = Vector2(localPosition) - rect.AnchorPoint();
        rect.Lay();
    }
    return rect;
}

void Transform::Describe(Fields& fields) {
    // `fields` works on copies, so that a changed value goes through the setters, which mark the
    // move and adjust the anchored position.
    Vector3 position = localPosition, scale = localScale;
    Quaternion rotation = localRotation;
    fields("localPosition", position);
    fields("localRotation", rotation);
    fields("localScale", scale);
    SetLocalPosition(position);
    // Setting normalizes again, which could alter the last digits of an untouched rotation and
    // count as a move.
    if (rotation != localRotation) SetLocalRotation(rotation);
    SetLocalScale(scale);
}

void Transform::TearDown() { throw InvalidOperationException("A transform is destroyed only with its scene object"); }

Rect RectTransform::ParentRect() const {
    const RectTransform* above = parent ? parent->AsRect() : nullptr;
    return above ? above->rect : Rect();
}

Vector2 RectTransform::AnchorPoint() const {
    const Rect outer = ParentRect();
    // In the parent's space. For a parent from -100 to 100, anchors 0.25 and 0.75 and a pivot of
    // 0.5 give -100 + 200 * 0.5 = 0.
    return outer.Min() + outer.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

// Derives the position and the rectangle from the anchors, and passes a change on to the children.
void RectTransform::Lay() {
    const Vector3 position(AnchorPoint() + anchoredPosition, localPosition.z);
    // Written directly, as `SetLocalPosition` would recompute the anchored position that this was
    // derived from.
    if (std::exchange(localPosition, position) != position) MarkMoved();

    // In a parent 200 wide, anchors 0 and 1 with a delta of -20 give a width of 180; a pivot of
    // 0.5 then puts the left edge at -90.
    const Vector2 size = ParentRect().Size() * (anchorMax - anchorMin) + sizeDelta;
    const Rect laid{-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
    if (std::exchange(rect, laid) == laid) return;
    Notify(&Component::OnRectChanged);
    for (Transform* child : children.View()) {
        if (RectTransform* below = child ? child->AsRect() : nullptr) below->Lay();
    }
}

void RectTransform::SetAnchorMin(Vector2 value) {
    MakeRect().anchorMin = value;
    Lay();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    MakeRect().anchorMax = value;
    Lay();
}

void RectTransform::SetPivot(Vector2 value) {
    MakeRect().pivot = value;
    Lay();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    MakeRect().anchoredPosition = value;
    Lay();
}

void RectTransform::SetAnchoredPosition3D(Vector3 value) {
    // Sets the depth alone; `Lay` carries z over when it derives x and y.
    SetLocalPosition({Vector2(localPosition), value.z});
    SetAnchoredPosition(Vector2(value));
}

void RectTransform::SetSizeDelta(Vector2 value) {
    MakeRect().sizeDelta = value;
    Lay();
}

void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 shift = value - MakeRect().OffsetMin();
    // Moves the low corner and keeps the high one. With a size delta of 100 and a pivot of 0.5, a
    // shift of 10 leaves 90 and moves the pivot by 5: the low edge goes from -50 to -40, the high
    // edge stays at 50.
    sizeDelta -= shift;
    anchoredPosition += shift * (1.0f - pivot);
    Lay();
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 shift = value - MakeRect().OffsetMax();
    sizeDelta += shift;
    anchoredPosition += shift * pivot;
    Lay();
}

// Solves the size formula of `Lay` for the delta: 150 wanted in a parent 200 wide with anchors 0
// and 1 needs -50.
void RectTransform::SetSize(Vector2 size) { SetSizeDelta(size - ParentRect().Size() * (anchorMax - anchorMin)); }

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    const Vector2 low = rect.Min(), high = rect.Max();
    return {TransformPoint({low, 0}), TransformPoint({low.x, high.y, 0}), TransformPoint({high, 0}),
            TransformPoint({high.x, low.y, 0})};
}

void RectTransform::Describe(Fields& fields) {
    Transform::Describe(fields);
    if (!isRect) return;
    fields("anchorMin", anchorMin);
    fields("anchorMax", anchorMax);
    fields("pivot", pivot);
    fields("anchoredPosition", anchoredPosition);
    fields("sizeDelta", sizeDelta);
    // The fields above are handed over directly, without the setters, so the layout is derived
    // once after all of them.
    Lay();
}

}  // namespace torvane
